// The editor's song and the playback locked to it (see music_playback.h).
#include "music_playback.h"

#include <QCoreApplication>

#include "panels/pages.h"

// The player as the locked playback drives it.
class MusicPlayback::Clock final : public SongClock {
public:
    explicit Clock(SongPlayer* player) : player_(player) {}
    void Play(double songTime) override { player_->Play(songTime); }
    void JumpAt(double at, double songTime) override { player_->JumpAt(at, songTime); }
    void Stop() override { player_->Stop(); }
    double Elapsed() const override { return player_->Elapsed(); }

private:
    SongPlayer* player_;
};

MusicPlayback::MusicPlayback()
    : notice_([](const QString& text) {
          Notice(text, QCoreApplication::translate("MusicPlayback", "順番に再生"));
      }) {}

MusicPlayback::~MusicPlayback() = default;

QString MusicPlayback::NoSoundText() {
    return QCoreApplication::translate("MusicPlayback",
                                       "サウンドサーバーに接続できないため、音なしで再生します。");
}

void MusicPlayback::SetSong(std::shared_ptr<const Song> song) {
    Close();
    song_ = song && SongPlayer::Playable(*song) ? std::move(song) : nullptr;
}

void MusicPlayback::SetVolume(double volume) {
    volume_ = volume;
    if (player_) player_->SetVolume(volume);
}

void MusicPlayback::SetMuted(bool muted) {
    muted_ = muted;
    if (player_) player_->SetMuted(muted);
}

void MusicPlayback::Close() {
    clock_.reset();
    player_.reset();
}

void MusicPlayback::RunFrame(_MOTIONDATA* data) {
    // The player comes with the first start request that has a song to play.
    if (song_ && !player_ && data->StartReq == 1) {
        player_ = std::make_shared<SongPlayer>(song_);
        player_->SetVolume(volume_);
        player_->SetMuted(muted_);
        clock_ = std::make_unique<Clock>(player_.get());
    }
    locked_.RunFrame(data, clock_.get(), offset_);
    if (player_ && !player_->HasSound() && !noticed_) {
        noticed_ = true;
        // The notice waits for the user; the silent clock waits with it. A
        // song loaded meanwhile replaces the player: this one is kept until
        // then, and the run goes on with what is there afterwards.
        const std::shared_ptr<SongPlayer> held = player_;
        held->HoldClock(true);
        if (notice_) notice_(NoSoundText());
        held->HoldClock(false);
    }
}

MusicPlayback& EditorMusic() {
    static MusicPlayback music;
    return music;
}
