// The editor's song: what plays with the dance, from where, how loud, and the
// playback of every frame locked to it (playback/locked_playback.h). Without
// a song the playback runs as it always did, one step a frame.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "audio/song_player.h"
#include "model/motion.h"
#include "playback/locked_playback.h"

class MusicPlayback {
public:
    MusicPlayback();
    ~MusicPlayback();

    // The song to play with the dance (null: none). A run already going on
    // stops its song and goes on one step a frame; the next run follows the
    // new song. A song the player cannot take (see SongPlayer::Playable) is
    // the same as none.
    void SetSong(std::shared_ptr<const Song> song);
    const std::shared_ptr<const Song>& song() const { return song_; }
    // Song time of slot 0's pose, seconds; may be negative. Taken at the
    // next start or loop.
    void SetOffset(double seconds) { offset_ = seconds; }
    double offset() const { return offset_; }
    void SetVolume(double volume);
    void SetMuted(bool muted);
    // Called once in the editor's life, the first time a run has to play
    // without sound (no sound server); by default the notice below through
    // the prompter.
    void SetNoSoundNotice(std::function<void(const QString& text)> notice) { notice_ = std::move(notice); }
    static QString NoSoundText();

    // The playback of one frame (the frame loop's).
    void RunFrame(_MOTIONDATA* data);
    // Lets go of the sound output (before the application goes).
    void Close();

    // The player of the current song (null without one), and the run following it.
    const SongPlayer* player() const { return player_.get(); }
    const LockedPlayback& locked() const { return locked_; }

private:
    class Clock;
    std::shared_ptr<const Song> song_;
    std::shared_ptr<SongPlayer> player_;
    std::unique_ptr<Clock> clock_;
    LockedPlayback locked_;
    double offset_ = 0.0;
    double volume_ = 1.0;
    bool muted_ = false;
    bool noticed_ = false;
    std::function<void(const QString&)> notice_;
};

// The editor's one.
MusicPlayback& EditorMusic();
