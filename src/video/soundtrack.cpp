// The song under a video (see soundtrack.h).
#include "soundtrack.h"

#include <QCoreApplication>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>

namespace {

// Only MP4 and WebM carry a soundtrack, so CheckVideoSong refuses a song for GIF and PNG output.
bool HasSound(VideoFormat format) { return format == VideoFormat::Mp4 || format == VideoFormat::WebM; }

}  // namespace

// The filters that make the piece out of the song (input 0): silence until the
// song begins, the song from its start sample, silence after its end, cut at
// `piece` samples. Leading silence is a source of its own: a delay filter
// would hold the whole delay in memory.
QByteArray SoundtrackPieceFilters(const SoundtrackPlan& plan) {
    // Every branch forces this same sample format, rate and layout, so the concat below joins two
    // streams of one shape and the result is raw 16-bit stereo at 48 kHz, 4 bytes for each sample.
    const QByteArray layout = "aformat=sample_fmts=s16:sample_rates=48000:channel_layouts=stereo";
    QByteArray song = "[0:a:0]aresample=48000," + layout;
    // apad pads with silence up to `piece` samples when the song ends early, and atrim cuts off
    // anything beyond. The output is always exactly `piece` samples: piece = 81600 (100 frames of
    // 816) gives 326400 bytes, which is the size Make checks for.
    const QByteArray end = "apad=whole_len=" + QByteArray::number(qint64(plan.piece)) +
                           ",atrim=end_sample=" + QByteArray::number(qint64(plan.piece));
    // The song is already under way at the first frame: drop its first `start` samples, and reset
    // the timestamps so that apad and atrim count from zero.
    if (plan.start >= 0)
        return song + ",atrim=start_sample=" + QByteArray::number(qint64(plan.start)) +
               ",asetpts=PTS-STARTPTS," + end;
    // A negative start means the song begins -start samples after the first frame. The silence is
    // capped at `piece`, so a song that begins after the piece ends gives pure silence. For
    // example, start = -48000 (one second late) and piece = 81600 give 48000 silent samples, then
    // the song from its first sample, padded or cut to 81600.
    const int64_t silence = std::min(-plan.start, plan.piece);
    return "anullsrc=r=48000:cl=stereo," + layout +
           ",atrim=end_sample=" + QByteArray::number(qint64(silence)) + "[s];" + song +
           "[a];[s][a]concat=n=2:v=0:a=1," + end;
}

SoundtrackPlan PlanSoundtrack(const VideoSong& song, int64_t stepsToFirst, int64_t frames,
                              int64_t pieceFrames) {
    SoundtrackPlan plan;
    // The offset is rounded to the nearest sample. For example, stepsToFirst = 10 and offset = 0.5
    // s give 10 * 816 + 24000 = 32160. A negative offset larger than the steps makes start
    // negative, so the piece begins with silence.
    plan.start = stepsToFirst * kSoundSamplesPerFrame + std::llround(song.offset * kSoundRate);
    plan.total = frames * kSoundSamplesPerFrame;
    // With several loops `piece` is shorter than `total`, and the encoder repeats it until `total`
    // samples are written; for a single pass the two are equal.
    plan.piece = pieceFrames * kSoundSamplesPerFrame;
    return plan;
}

bool CheckVideoSong(const VideoSong& song, VideoFormat format, QString* why) {
    // No path means a silent video, so there is nothing to check.
    if (song.path.isEmpty()) return true;
    if (!HasSound(format)) {
        *why = QCoreApplication::translate(
            "Soundtrack", "GIF と PNG には音が入りません。音楽は MP4 か WebM に入れられます。");
        return false;
    }
    // isfinite rejects NaN and the infinities before the range test, which NaN would otherwise
    // pass.
    if (!std::isfinite(song.offset) || std::fabs(song.offset) > kVideoMaxSongOffset) {
        *why = QCoreApplication::translate("Soundtrack", "曲のずれは -%1 秒から %1 秒までです。")
                   .arg(kVideoMaxSongOffset);
        return false;
    }
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes. ENOENT chooses the
    // "missing" message, and every other error chooses the "cannot open" one.
    if (::stat(QFile::encodeName(song.path).constData(), &st) != 0) {
        *why = (errno == ENOENT ? QCoreApplication::translate("Soundtrack", "%1: 曲のファイルがありません。")
                                : QCoreApplication::translate("Soundtrack", "%1: 曲のファイルを開けません。"))
                   .arg(song.path);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *why = QCoreApplication::translate("Soundtrack", "%1: フォルダです。曲のファイルを指定してください。")
                   .arg(song.path);
        return false;
    }
    // Only regular files pass; devices, FIFOs and sockets are refused here, before ffmpeg is
    // started.
    if (!S_ISREG(st.st_mode)) {
        *why = QCoreApplication::translate(
                   "Soundtrack", "%1: 普通のファイルではありません（デバイスやパイプは読み込めません）。")
                   .arg(song.path);
        return false;
    }
    return true;
}

Soundtrack::~Soundtrack() { Remove(); }

void Soundtrack::Remove() {
    // Clearing the path makes Remove repeatable, so the destructor does nothing after a failed
    // Make has already removed the file.
    if (!path_.isEmpty()) ::unlink(path_.constData());
    path_.clear();
}

bool Soundtrack::Make(const QString& song, const SoundtrackPlan& plan, const QString& output,
                      const std::function<bool()>& keepGoing, QString* why, bool* cancelled) {
    // Any piece from an earlier Make is deleted first. plan_ is stored even when this call fails.
    Remove();
    *cancelled = false;
    plan_ = plan;
    const QString ffmpeg = FindFfmpeg();
    if (ffmpeg.isEmpty()) {
        *why = QCoreApplication::translate(
            "Soundtrack",
            "動画の書き出しには ffmpeg が要ります。パッケージ ffmpeg を入れてください "
            "(sudo apt-get install ffmpeg)。");
        return false;
    }
    const QFileInfo out(QFileInfo(output).absoluteFilePath());
    // A hidden name beside the output: /v/dance.mp4 gives /v/.dance.mp4.sound.XXXXXX. mkstemp
    // replaces the X's and creates the file exclusively, which also proves that the folder is
    // writable before ffmpeg runs.
    QByteArray tmpl =
        QFile::encodeName(out.absolutePath() + QStringLiteral("/.") + out.fileName()) + ".sound.XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        *why = QCoreApplication::translate("Soundtrack", "%1: 書き込めません。%2")
                   .arg(out.absolutePath(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    // From here on, path_ names the file, and every failing return below calls Remove.
    path_ = tmpl;

    // Only files: a playlist or a crafted container cannot make ffmpeg reach
    // anything but the disk.
    QProcess p;
    p.setProgram(ffmpeg);
    // The "file:" prefix makes ffmpeg read both names as plain paths, even when they contain a
    // colon. -nostdin and the null standard input keep it away from the terminal. -y lets it
    // overwrite the empty file that mkstemp made.
    p.setArguments({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-nostdin"), QStringLiteral("-protocol_whitelist"), QStringLiteral("file"),
                    QStringLiteral("-i"), QStringLiteral("file:") + QFileInfo(song).absoluteFilePath(),
                    QStringLiteral("-filter_complex"), QString::fromLatin1(SoundtrackPieceFilters(plan)),
                    QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-y"),
                    QStringLiteral("file:") + QFile::decodeName(path_)});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    // A timeout of -1 waits with no limit; failure here means the program could not be run at all.
    if (!p.waitForStarted(-1)) {
        *why =
            QCoreApplication::translate("Soundtrack", "%1 を起動できません: %2").arg(ffmpeg, p.errorString());
        Remove();
        return false;
    }
    // Only the end of what ffmpeg says is kept: a broken file can make it say
    // a lot.
    QByteArray said;
    auto listen = [&p, &said] {
        said += p.readAllStandardError();
        // Past 4000 bytes only the last 2000 are kept, so memory stays bounded and ffmpeg's final
        // error line survives.
        if (said.size() > 4000) said = said.right(2000);
    };
    // The loop polls every 100 ms, draining stderr and asking keepGoing each round.
    while (!p.waitForFinished(100)) {
        listen();
        if (p.state() == QProcess::NotRunning) break;
        if (keepGoing && !keepGoing()) {
            // The process is killed and waited for before the partial file is unlinked.
            p.kill();
            p.waitForFinished(-1);
            *cancelled = true;
            Remove();
            return false;
        }
    }
    // Collects whatever stderr arrived between the last poll and the exit.
    listen();
    struct stat st {};
    // A clean exit is not enough: the file must hold exactly piece * 4 bytes (2 channels of 2
    // bytes each), or the song is treated as unreadable.
    const bool whole = ::stat(path_.constData(), &st) == 0 && int64_t(st.st_size) == plan.piece * 4;
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && whole) return true;
    QString detail = QString::fromLocal8Bit(said.trimmed());
    // Only the last line of ffmpeg's trimmed output is added to the message.
    const qsizetype cut = detail.lastIndexOf(QLatin1Char('\n'));
    if (cut >= 0) detail = detail.mid(cut + 1);
    *why = QCoreApplication::translate("Soundtrack", "%1: 曲を音として読めません。").arg(song);
    if (!detail.isEmpty()) *why += QStringLiteral(" (") + detail + QLatin1Char(')');
    Remove();
    return false;
}
