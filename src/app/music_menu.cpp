// The "音楽" menu and the song behind it (see music_menu.h).
#include "music_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "draft_dialog.h"
#include "music/beat_grid.h"
#include "music/beats.h"
#include "music/decode.h"
#include "music/peaks.h"
#include "model/motion.h"
#include "music_playback.h"
#include "panels/music_doc.h"
#include "panels/pages.h"
#include "platform/win/menu_resource.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "platform/win/winuser.h"

namespace {

// ---------------------------------------------------------------- loading

// One decode on a thread of its own. The thread writes the results and then
// sets `done`; the editor's thread reads them only after seeing it.
struct Job {
    // The absolute path asked for. Finish compares it with the path the document names, so a song
    // the document no longer names is kept but not played.
    QString path;
    bool open = false;      // "音楽を開く…": the step is recorded on success
    bool wantGrid = false;  // the settings have no tempo: detect one
    int document = 0;       // the document it loads for (DocumentMusicSerial)
    // Runs Run. It is joined in ~Job, in Poll once `done` is seen, or in StopMusic.
    std::thread thread;
    // Checked by both progress callbacks, which return false once it is set, and by Run between
    // its steps.
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    // Progress out of 1000. Decoding fills 0 to 700 and beat analysis fills 700 to 1000, which
    // matches the progress dialog's range.
    std::atomic<int> permille{0};
    // Everything from here down is written only by the thread, and only before `done` is stored.
    bool ok = false;
    std::string error;
    std::shared_ptr<Song> song;
    std::shared_ptr<SongPeaks> peaks;
    bool hasGrid = false;
    BeatAnalysis analysis;  // its grid, bars, sections and confidence when hasGrid

    // Never left running: a job goes only with its thread joined.
    ~Job() {
        // Cancelling before the join makes the progress callbacks report false, so a decode in
        // progress is asked to stop rather than waited out.
        cancel.store(true);
        if (thread.joinable()) thread.join();
    }

    // `local` is the path in the local encoding. The steps are decode, then peaks, then beats if
    // `wantGrid` is set. Each step runs only while the earlier ones succeeded and nothing
    // cancelled.
    void Run(const std::string& local) {
        try {
            auto decoded = std::make_shared<Song>();
            // Decoding is most of the work; the beats take the rest.
            ok = DecodeSong(local, decoded.get(), &error, [this](double f) {
                // With f from 0 to 1, half the decode gives 350 and all of it gives 700.
                permille.store(int(f * 700));
                return !cancel.load();
            });
            // Song and peaks are stored together only after the peaks are built, so a job never
            // holds one without the other.
            if (ok && !cancel.load()) {
                auto built = std::make_shared<SongPeaks>();
                // A failed build is reported with the out-of-memory message.
                if (!built->Build(*decoded)) {
                    ok = false;
                    error =
                        QCoreApplication::translate("MusicMenu", "メモリが足りないため、曲を読み込めません。")
                            .toStdString();
                } else {
                    song = std::move(decoded);
                    peaks = std::move(built);
                }
            }
            // When `ok` survives the block above, `song` has been set, so dereferencing it here is
            // valid.
            if (ok && wantGrid && !cancel.load()) {
                BeatAnalysis beats;
                std::string why;  // a song without a steady beat simply has no tempo yet
                if (AnalyzeBeats(*song, &beats, &why,
                                 [this](double f) {
                                     // Half the analysis gives 700 + 150 = 850.
                                     permille.store(700 + int(f * 300));
                                     return !cancel.load();
                                 }) &&
                    beats.bpm > 0) {
                    hasGrid = true;
                    analysis = std::move(beats);
                }
            }
        } catch (const std::bad_alloc&) {
            ok = false;
            error = QCoreApplication::translate("MusicMenu", "メモリが足りないため、曲を読み込めません。")
                        .toStdString();
        } catch (...) {
            ok = false;
            error = QCoreApplication::translate("MusicMenu", "曲を読み込めません。").toStdString();
        }
        // A cancel wins even over a finished load. A failed job drops its song and peaks so it
        // holds no decoded data while it waits to be joined.
        if (cancel.load()) ok = false;
        if (!ok) song.reset(), peaks.reset();
        // Stored last. The atomic store publishes the plain fields above to the thread that loads
        // `done` as true.
        done.store(true);
    }
};

// Only this job drives the progress dialog and reaches Finish.
std::unique_ptr<Job> gJob;                   // the newest request
// Each is joined and erased by Poll once its `done` is set.
std::vector<std::unique_ptr<Job>> gRetired;  // cancelled, until their threads end
QProgressDialog* gProgress = nullptr;        // gJob's
// Created in StartMusic and deleted in StopMusic. It is null outside that span.
QTimer* gPoll = nullptr;                     // looks after the jobs and the taps
bool gStarted = false;

// The song decoded last, whether or not the document names it now (an undo
// that puts it back needs no second decode).
struct Loaded {
    QString path;
    std::shared_ptr<const Song> song;
    std::shared_ptr<SongPeaks> peaks;
} gLoaded;
bool gActive = false;  // gLoaded is the document's song and plays
// Bumped on each real Activate or Deactivate. EditorSongSerial returns it, so a caller can detect
// a change of the playing song by comparing numbers.
int gSerial = 0;
int gDocument = 0;  // the document the settings heard last are of (DocumentMusicSerial)

// The song whose detected tempo the timeline calls unsure, while its grid is
// the detected one.
struct Unsure {
    // EditorTempoNotice shows its notice only while this document, path and grid all still match
    // the document's settings.
    int document = -1;
    QString path;
    BeatGrid grid;
} gUnsure;

// A run of taps of "タップテンポ": its grid shows live, and becomes one undo
// step when the run ends.
constexpr size_t kMaxTaps = 256;  // the newest taps of a long run

// `on` implies at least one entry in `taps`, because Tap pushes a tap right after starting a run.
struct TapRun {
    bool on = false;
    bool tapped = false;  // a grid came of it
    std::vector<double> taps;
    double last = 0;  // the steady clock at the last tap
    // The settings when the run began. EndTapRun restores their grid so the undo step spans the
    // whole run.
    MusicSettings start;
} gTaps;

// Declared ahead because Request, Finish, Poll and the tap code call one another.
void UpdateMenu();
void Poll();
void EndTapRun();
void ResumeDocumentSong();

// Starting an already active QTimer would restart its interval, so it is started only when idle.
// Before StartMusic, with no timer yet, nothing happens.
void EnsurePolling() {
    if (gPoll && !gPoll->isActive()) gPoll->start();
}

// Hide, then deleteLater, then clear the pointer. Any later call then sees no dialog.
void CloseProgress() {
    if (!gProgress) return;
    // Deleted later: its own cancel signal may be what brought us here.
    gProgress->hide();
    gProgress->deleteLater();
    gProgress = nullptr;
}

// The job is not joined here. Its thread runs until Run notices the cancel and sets `done`, and
// Poll joins it then, so the editor never waits on a decode.
void Retire() {
    if (!gJob) return;
    gJob->cancel.store(true);
    gRetired.push_back(std::move(gJob));
    CloseProgress();
}

// Does nothing if the song is already active, so the serial changes only when the player's song
// does.
void Activate() {
    if (gActive) return;
    EditorMusic().SetSong(gLoaded.song);
    gActive = true;
    ++gSerial;
}

void Deactivate() {
    if (!gActive) return;
    EditorMusic().SetSong(nullptr);
    gActive = false;
    ++gSerial;
}

// Starts decoding `path`; an older request is cancelled.
void Request(const QString& path, bool open, bool wantGrid) {
    // Retire runs first, so at most one request is ever current and the older one's dialog closes.
    Retire();
    auto job = std::make_unique<Job>();
    job->path = path;
    job->open = open;
    job->wantGrid = wantGrid;
    // Records which document this load is for. Finish drops the result if another document has
    // been opened since.
    job->document = DocumentMusicSerial();
    try {
        // The thread receives the heap Job's address, which stays valid when the unique_ptr is
        // moved into gJob. If the thread cannot start, the job is destroyed unjoinable and neither
        // gJob nor a dialog is set.
        job->thread = std::thread(&Job::Run, job.get(), QStringToLocal(path));
    } catch (const std::system_error&) {
        MessageBoxA(QCoreApplication::translate("MusicMenu", "曲を読み込む準備ができません。"),
                    QCoreApplication::translate("MusicMenu", "音楽"), MB_OK);
        return;
    }
    gJob = std::move(job);
    // Non-modal and parented to the main window, so editing continues while the song loads.
    gProgress = new QProgressDialog(g_hwnd);
    gProgress->setWindowTitle(QCoreApplication::translate("MusicMenu", "音楽"));
    gProgress->setLabelText(QCoreApplication::translate("MusicMenu", "曲を読み込んでいます…\n%1")
                                .arg(QFileInfo(path).fileName()));
    gProgress->setCancelButtonText(QCoreApplication::translate("MusicMenu", "キャンセル"));
    gProgress->setWindowModality(Qt::NonModal);
    // With auto-close and auto-reset off, reaching 1000 does not close or reset the dialog. Only
    // CloseProgress removes it.
    gProgress->setAutoClose(false);
    gProgress->setAutoReset(false);
    gProgress->setRange(0, 1000);
    // A load that ends quickly may never show the dialog at all.
    gProgress->setMinimumDuration(300);
    gProgress->setValue(0);
    // A cancel from the dialog retires the job.
    QObject::connect(gProgress, &QProgressDialog::canceled, [] {
        // `open` is read before Retire moves gJob away. A cancelled "音楽を開く…" may have cut short
        // the load of the document's own song, which ResumeDocumentSong starts again.
        const bool open = gJob && gJob->open;
        Retire();
        if (open) ResumeDocumentSong();
    });
    EnsurePolling();
}

// "音楽を開く…" that came to nothing may have cut short the load of the
// song the document names: that load starts again.
void ResumeDocumentSong() {
    // It acts only when the document names a song, nothing plays, and nothing is loading.
    const MusicSettings& m = DocumentMusic();
    if (m.HasSong() && !gActive && !gJob) {
        // If the last decode was of this very path, it is reused without decoding again. Otherwise
        // a load starts, and it detects a tempo only when the settings have none.
        if (m.path == gLoaded.path && gLoaded.song)
            Activate();
        else
            Request(m.path, false, !m.hasGrid);
    }
}

// A decode has ended: the song plays, or the user hears why not. One begun
// for another document is dropped.
void Finish(std::unique_ptr<Job> job) {
    // A result for another document is dropped silently. The already joined job is destroyed on
    // return.
    if (job->document != DocumentMusicSerial()) return;
    if (!job->ok) {
        // A cancelled job was asked for no message.
        if (job->cancel.load()) return;
        const QString why = QString::fromStdString(job->error);
        // A failed open is reported, and the document's song, whose load that request retired, is
        // loaded again.
        if (job->open) {
            MessageBoxA(why, QCoreApplication::translate("MusicMenu", "音楽を開く"), MB_OK);
            ResumeDocumentSong();
        } else if (DocumentMusic().path == job->path) {
            // The settings stay as they are: saved again, they still name the song.
            MessageBoxA(QCoreApplication::translate("MusicMenu", "曲 %1 を読み込めません。\n%2")
                            .arg(QFileInfo(job->path).fileName(), why),
                        QCoreApplication::translate("MusicMenu", "音楽"), MB_OK);
        }
        return;
    }
    // Deactivate comes first because Activate returns early while active. Without it, the new song
    // would never reach the player.
    Deactivate();
    gLoaded = {job->path, job->song, job->peaks};
    // Only an open records an undo step. It sets the path, resets the offset to 0 and takes the
    // detected analysis, or an empty one when there is none.
    if (job->open) {
        // A new song starts with slot 0's pose and its own tempo.
        MusicSettings s = DocumentMusic();
        s.path = job->path;
        s.offset = 0.0;
        TakeAnalysis(job->hasGrid ? job->analysis : BeatAnalysis{}, &s);
        ChangeDocumentMusic(QCoreApplication::translate("MusicMenu", "音楽を開く"), s);
    }
    // The document may name another song by now. The decoded one then stays in gLoaded, unplayed,
    // ready for an undo that names it again.
    if (DocumentMusic().path != gLoaded.path) return;
    Activate();
    // A detected grid fills settings that have none, through SetDocumentMusic rather than
    // ChangeDocumentMusic, so no undo step is recorded.
    if (!DocumentMusic().hasGrid && job->hasGrid) {
        MusicSettings s = DocumentMusic();
        TakeAnalysis(job->analysis, &s);
        SetDocumentMusic(s);
    }
    // A tempo the analysis was unsure of is told once, until the grid changes.
    if (job->hasGrid && TempoUnsure(DocumentMusic()) && DocumentMusic().grid.bpm == job->analysis.bpm)
        gUnsure = {DocumentMusicSerial(), job->path, job->analysis.Grid()};
}

// The editor's answer to every change of the settings.
void Listen(const MusicSettings& now, const MusicSettings& before) {
    // Offset, volume and mute reach the player on every change, whatever else changed.
    MusicPlayback& music = EditorMusic();
    music.SetOffset(now.offset);
    music.SetVolume(now.volume);
    music.SetMuted(now.muted);
    // Another document: what loads for the one before, its new song too, is not this one's.
    const bool otherDocument = gDocument != DocumentMusicSerial();
    gDocument = DocumentMusicSerial();
    if (otherDocument) {
        // Switching documents retires any load, an open included, and drops the draft dialog.
        Retire();
        DropDraftDialog();
    }
    // Any change of song, tempo, first beat or grid presence clears the unsure notice.
    if (otherDocument || now.path != before.path || now.grid.bpm != before.grid.bpm ||
        now.grid.firstBeat != before.grid.firstBeat || now.hasGrid != before.hasGrid)
        gUnsure = {};
    if (otherDocument || now.path != before.path) {
        // Taps belong to the song they were heard in.
        gTaps = {};
        // A background load for the old path is retired. An open is kept, since its own success
        // will set the path.
        if (gJob && !gJob->open) Retire();
        // There are three cases: no song, so silence; the decoded song, so reuse it; anything
        // else, so silence until a new load finishes.
        if (!now.HasSong()) {
            Deactivate();
        } else if (now.path == gLoaded.path && gLoaded.song) {
            Activate();
        } else {
            Deactivate();
            Request(now.path, false, !now.hasGrid);
        }
    }
    UpdateMenu();
}

// ---------------------------------------------------------------- the menu

void UpdateMenu() {
    // With no window or menu bar there is nothing to update.
    QMenuBar* bar = g_hwnd ? GetMenu(g_hwnd) : nullptr;
    if (!bar) return;
    const MusicSettings& m = DocumentMusic();
    // Covers ids IDM_MUSIC_REMOVE through IDM_MUSIC_LAST inclusive. Ids without an action in the
    // bar are skipped.
    for (int id = IDM_MUSIC_REMOVE; id <= IDM_MUSIC_LAST; ++id) {
        QAction* a = MenuAction(bar, id);
        if (!a) continue;
        // The first beat, the octave, the fit and the draft need a tempo to work on.
        const bool needsGrid = id == IDM_MUSIC_FIRST_BEAT || id == IDM_MUSIC_DOUBLE_TEMPO ||
                               id == IDM_MUSIC_HALF_TEMPO || id == IDM_MUSIC_FIT_BEATS ||
                               id == IDM_MUSIC_METER || id == IDM_MUSIC_DRAFT;
        // Every item here needs a song, and the listed ones also need a grid. For example, with a
        // song but no tempo, the first-beat item is disabled.
        a->setEnabled(m.HasSong() && (!needsGrid || m.hasGrid));
    }
    if (QAction* mute = MenuAction(bar, IDM_MUSIC_MUTE)) mute->setChecked(m.muted);
}

// A number as typed: full-width digits and signs are taken as their ASCII forms.
bool TypedNumber(const QString& text, double* value) {
    // NFKC turns full-width input such as "１２０" into "120" and "－" into "-".
    QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    // U+2212, the typographic minus, is left alone by NFKC, so it is mapped by hand.
    t.replace(QChar(0x2212), QLatin1Char('-'));
    bool ok = false;
    // The C locale always reads '.' as the decimal point, whatever the user's locale.
    const double v = QLocale::c().toDouble(t, &ok);
    // Infinity and NaN are refused. `value` is written only on success.
    if (!ok || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Uses ten significant digits, so 0.25 shows as "0.25" and 120 as "120".
QString Number(double v) { return QLocale::c().toString(v, 'g', 10); }

// Asks for a number in a dialog titled `caption` that says inside what it
// asks (`question`, with its unit, bounds and the current value), the field
// showing `current`; false when cancelled or refused (the user has been told why).
bool AskNumber(const QString& caption, const QString& question, double current, double lo, double hi,
               const QString& refusal, double* out) {
    // The field starts at `current`. Bounds are inclusive, and any refusal is reported before
    // false is returned.
    QString text = Number(current);
    if (!CurrentPrompter()->AskLabelledText(caption, question, &text)) return false;
    double v = 0;
    if (!TypedNumber(text, &v) || v < lo || v > hi) {
        MessageBoxA(refusal, caption, MB_OK);
        return false;
    }
    *out = v;
    return true;
}

// A grid whose first beat is the earliest at or after 0, as beat_grid.h keeps it.
BeatGrid Normalised(BeatGrid g) {
    // For example, with a period of 0.5 s, a first beat of 1.3 becomes 0.3. A first beat of -0.2
    // gives fmod -0.2, which plus 0.5 is 0.3.
    const double period = g.Period();
    g.firstBeat = std::fmod(g.firstBeat, period);
    if (g.firstBeat < 0) g.firstBeat += period;
    return g;
}

void OpenMusic() {
    FileQuestion q;
    q.title = QCoreApplication::translate("MusicMenu", "音楽を開く");
    q.filters = {QCoreApplication::translate(
                     "MusicMenu", "音楽ファイル (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.m4a *.aac)"),
                 QCoreApplication::translate("MusicMenu", "すべてのファイル (*)")};
    const QString now = DocumentMusic().path;
    // The dialog starts in the current song's folder, or in CurrentPath when no song is set.
    q.startDir = now.isEmpty() ? LocalToQString(CurrentPath) : QFileInfo(now).absolutePath();
    q.startFile = now;
    const FileAnswer a = CurrentPrompter()->AskFile(q);
    if (!a.accepted || a.path.isEmpty()) return;
    // The path is made absolute so it compares equal with gLoaded.path and the document's path. An
    // opened song always gets its tempo detected.
    Request(QFileInfo(a.path).absoluteFilePath(), true, true);
}

void ChangeTempo(double bpm) {
    std::string why;
    // CheckBpm supplies the refusal text, so doubling or halving past the limits is refused the
    // same way.
    if (!CheckBpm(bpm, &why)) {
        MessageBoxA(QString::fromStdString(why), QCoreApplication::translate("MusicMenu", "テンポ"), MB_OK);
        return;
    }
    MusicSettings s = DocumentMusic();
    const BeatGrid before = s.grid;
    const bool had = s.hasGrid;
    // Without a previous grid, the first beat starts at 0.
    if (!s.hasGrid) s.grid = BeatGrid{bpm, 0.0};
    s.grid.bpm = bpm;
    s.grid = Normalised(s.grid);
    s.hasGrid = true;
    // KeepBarsOnNewGrid runs only when there was a previous grid to keep bars from.
    if (had) KeepBarsOnNewGrid(before, &s);
    ChangeDocumentMusic(QCoreApplication::translate("MusicMenu", "テンポ"), s);
}

// ---------------------------------------------------------------- tap tempo

TapClocks gClocks;

// A test hook set through SetTapClocks takes precedence. Otherwise there is a time only while the
// player is playing.
bool HeardNow(double* songTime) {
    if (gClocks.heard) return gClocks.heard(songTime);
    const SongPlayer* player = EditorMusic().player();
    if (!player || !player->Playing()) return false;
    *songTime = player->SongTime();
    return true;
}

// Returns seconds since the first call. Only differences between its values are used.
double SteadyNow() {
    if (gClocks.now) return gClocks.now();
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.nsecsElapsed() * 1e-9;
}

// The run ends: its grid, shown live so far, becomes one undo step.
void EndTapRun() {
    // A second call does nothing. A run without any grid from it leaves no undo step.
    if (!gTaps.on) return;
    gTaps.on = false;
    if (!gTaps.tapped) return;
    // The live grid went in without undo. The start grid is quietly restored, and then the change
    // from it to the tapped grid is recorded, so one undo returns to the grid from before the run.
    const MusicSettings tapped = DocumentMusic();
    MusicSettings before = tapped;
    before.hasGrid = gTaps.start.hasGrid;
    before.grid = gTaps.start.grid;
    SetDocumentMusic(before);
    ChangeDocumentMusic(QCoreApplication::translate("MusicMenu", "タップテンポ"), tapped);
}

void Tap() {
    double t = 0;
    // Taps are measured in song time, so the song must be playing.
    if (!HeardNow(&t)) {
        MessageBoxA(
            QCoreApplication::translate(
                "MusicMenu",
                "タップテンポは曲を聞きながら拍に合わせて T を押します。\n先に再生を始めてください。"),
            QCoreApplication::translate("MusicMenu", "タップテンポ"), MB_OK);
        return;
    }
    const double now = SteadyNow();
    // A pause, or the song starting over with a loop, begins a new run.
    if (gTaps.on && (now - gTaps.last > kTapPauseSeconds || t <= gTaps.taps.back())) EndTapRun();
    if (!gTaps.on) {
        // Clears the taps and `tapped` too, so a new run owes nothing to the old one.
        gTaps = {};
        gTaps.on = true;
        gTaps.start = DocumentMusic();
    }
    // At 256 taps the oldest is dropped, so a long run keeps following the newest beats.
    if (gTaps.taps.size() >= kMaxTaps) gTaps.taps.erase(gTaps.taps.begin());
    gTaps.taps.push_back(t);
    gTaps.last = now;
    BeatGrid grid;
    std::string why;
    // Needs at least two taps, and TapTempo may still refuse them. An accepted grid is shown at
    // once without an undo step.
    if (gTaps.taps.size() >= 2 && TapTempo(gTaps.taps, &grid, &why)) {
        MusicSettings s = DocumentMusic();
        s.hasGrid = true;
        s.grid = grid;
        SetDocumentMusic(s);
        gTaps.tapped = true;
    }
    // Polling lets a pause end the run even when no further tap comes.
    EnsurePolling();
}

// ---------------------------------------------------------------- fitting

std::function<bool(const MusicFit&)> gFit;

// "拍に合わせる…": the range and the beats per segment; a bad entry is
// refused with a message and the dialog stays.
class FitDialog final : public QDialog {
public:
    // `from` and `to` are the initial range. Both boxes allow any slot from 0 to kSlotCount - 1.
    FitDialog(QWidget* parent, int from, int to) : QDialog(parent) {
        setWindowTitle(QCoreApplication::translate("MusicMenu", "拍に合わせる"));
        auto* form = new QFormLayout(this);
        from_ = new QSpinBox(this);
        to_ = new QSpinBox(this);
        for (QSpinBox* box : {from_, to_}) box->setRange(0, kSlotCount - 1);
        from_->setObjectName(QStringLiteral("from"));
        to_->setObjectName(QStringLiteral("to"));
        from_->setValue(from);
        to_->setValue(to);
        auto* range = new QHBoxLayout;
        range->addWidget(from_);
        range->addWidget(new QLabel(QCoreApplication::translate("MusicMenu", "から"), this));
        range->addWidget(to_);
        range->addWidget(new QLabel(QCoreApplication::translate("MusicMenu", "まで"), this));
        form->addRow(QCoreApplication::translate("MusicMenu", "保存番号の範囲:"), range);
        beats_ = new QLineEdit(QStringLiteral("1"), this);
        beats_->setObjectName(QStringLiteral("beats"));
        unit_ = new QComboBox(this);
        unit_->setObjectName(QStringLiteral("unit"));
        // Each item's data holds the FitUnit as an int, and fit() converts it back.
        unit_->addItem(QCoreApplication::translate("MusicMenu", "拍"), int(FitUnit::Beats));
        unit_->addItem(QCoreApplication::translate("MusicMenu", "小節"), int(FitUnit::Bars));
        unit_->addItem(QCoreApplication::translate("MusicMenu", "カウント"), int(FitUnit::Counts));
        auto* length = new QHBoxLayout;
        length->addWidget(beats_, 1);
        length->addWidget(unit_);
        form->addRow(QCoreApplication::translate("MusicMenu", "1区間の長さ:"), length);
        form->addRow(
            new QLabel(QCoreApplication::translate(
                           "MusicMenu", "区間ごとに変えるときは「2, 1, 1」のようにカンマで区切ります。"),
                       this));
        // Where the counting starts: slot `from`'s own beat, or a section's
        // start or a marker of the song.
        start_ = new QComboBox(this);
        start_->setObjectName(QStringLiteral("start"));
        // This first item carries no data. Choosing it leaves `f.start` unset, so counting starts
        // at slot `from`'s beat.
        start_->addItem(QCoreApplication::translate("MusicMenu", "始めの保存番号の拍"));
        const MusicSettings& m = DocumentMusic();
        // Sections, then markers, each carrying its start time in seconds as the item's data.
        for (const MusicSection& sec : m.sections)
            start_->addItem(QCoreApplication::translate("MusicMenu", "セクション %1（%2 秒）")
                                .arg(QString::fromStdString(sec.label), Seconds(sec.start)),
                            sec.start);
        for (const SongMarker& marker : m.markers)
            start_->addItem(QCoreApplication::translate("MusicMenu", "マーカー「%1」（%2 秒）")
                                .arg(marker.name, Seconds(marker.time)),
                            marker.time);
        form->addRow(QCoreApplication::translate("MusicMenu", "数え始め:"), start_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Cancel)
            ->setText(QCoreApplication::translate("MusicMenu", "キャンセル"));
        // OK goes through the overriding accept, which validates before closing.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
    }
    // `amounts` is filled only by a successful accept, so the result is meaningful only after the
    // dialog was accepted.
    MusicFit fit() const {
        MusicFit f;
        f.from = from();
        f.to = to();
        f.amounts = beatList_;
        f.unit = FitUnit(unit_->currentData().toInt());
        if (start_->currentIndex() > 0) f.start = start_->currentData().toDouble();
        return f;
    }

    // Segments number to - from. For example, slots 2 to 6 give 4 segments, which accept "2, 1, 1,
    // 1" or a single number.
    void accept() override {
        QString why;
        if (from() >= to())
            why = QCoreApplication::translate("MusicMenu",
                                              "範囲は始めの保存番号を終わりより小さくしてください。");
        else
            ParseBeatsPerSegment(beats_->text(), to() - from(), &beatList_, &why);
        if (!why.isEmpty()) {
            // Returning without QDialog::accept keeps the dialog open with the user's entries.
            MessageBoxA(why, windowTitle(), MB_OK);
            return;
        }
        QDialog::accept();
    }

private:
    int from() const { return from_->value(); }
    int to() const { return to_->value(); }
    // Times are shown with two decimals, such as "12.50".
    static QString Seconds(double t) { return QLocale::c().toString(t, 'f', 2); }

    QSpinBox* from_;
    QSpinBox* to_;
    QLineEdit* beats_;
    QComboBox* unit_;
    QComboBox* start_;
    std::vector<double> beatList_;
};

void FitBeats(HWND window) {
    int from = 0, to = 0;
    bool common = false;
    // The range comes from the front page or, failing that, from the shown play range. Either is
    // clamped to valid slots.
    if (!FrontPageRange(&from, &to, &common)) ShownPlayRange(&from, &to, &common);
    from = qBound(0, from, kSlotCount - 1);
    to = qBound(0, to, kSlotCount - 1);
    FitDialog dialog(window, from, to);
    if (dialog.exec() != QDialog::Accepted) return;
    // A hook set through SetFitBeats receives the fit instead of FitBeatsCommand.
    if (gFit)
        gFit(dialog.fit());
    else
        FitBeatsCommand(dialog.fit());
}

void Poll() {
    // `i` advances only past jobs still running, because erasing shifts the next job into place.
    for (size_t i = 0; i < gRetired.size();) {
        if (gRetired[i]->done.load()) {
            gRetired[i]->thread.join();
            gRetired.erase(gRetired.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (gJob && gJob->done.load()) {
        // gJob is cleared before Finish. This lets ResumeDocumentSong, which needs no current job,
        // act, and lets Finish's callees start a new request.
        std::unique_ptr<Job> job = std::move(gJob);
        job->thread.join();
        CloseProgress();
        Finish(std::move(job));
    } else if (gJob && gProgress) {
        gProgress->setValue(gJob->permille.load());
    }
    // A pause longer than kTapPauseSeconds ends the run even without another tap.
    if (gTaps.on && SteadyNow() - gTaps.last > kTapPauseSeconds) EndTapRun();
    // The timer stops once no job, retired job or tap run needs it. EnsurePolling restarts it.
    if (!gJob && gRetired.empty() && !gTaps.on && gPoll) gPoll->stop();
}

}  // namespace

void StartMusic() {
    // A second call does nothing until StopMusic.
    if (gStarted) return;
    gStarted = true;
    // Has no parent, so StopMusic deletes it explicitly.
    gPoll = new QTimer;
    gPoll->setInterval(30);
    QObject::connect(gPoll, &QTimer::timeout, [] { Poll(); });
    SetMusicListener(&Listen);
    // Called at the end of music changes. It closes the tap run and cancels the draft dialog.
    SetMusicChangeEnd([] {
        EndTapRun();
        CancelDraftDialog();
    });
    // Set before the first Listen so that call is not taken as a switch of documents. Empty
    // `before` settings make any named song load.
    gDocument = DocumentMusicSerial();
    Listen(DocumentMusic(), MusicSettings{});
}

void StopMusic() {
    if (!gStarted) return;
    gStarted = false;
    SetMusicListener({});
    SetMusicChangeEnd({});
    // Every job is cancelled before any join, so all threads wind down together.
    if (gJob) gJob->cancel.store(true);
    for (auto& job : gRetired) job->cancel.store(true);
    if (gJob) gJob->thread.join();
    for (auto& job : gRetired) job->thread.join();
    gJob.reset();
    gRetired.clear();
    delete gProgress;
    gProgress = nullptr;
    delete gPoll;
    gPoll = nullptr;
    gTaps = {};
    // Releases the player's song and bumps the serial. gLoaded is cleared after it.
    Deactivate();
    gLoaded = {};
}

void MusicCommand(HWND window, int id) {
    MusicSettings s = DocumentMusic();
    // The song offset and the first beat are both bounded by the longest song.
    const double kMaxOffset = kMaxSongSeconds;
    double v = 0;
    switch (id) {
        case IDM_MUSIC_OPEN:
            OpenMusic();
            break;
        case IDM_MUSIC_REMOVE:
            if (!s.HasSong()) break;
            // Removing clears path, offset and grid in one undo step.
            s.path.clear();
            s.offset = 0.0;
            s.hasGrid = false;
            s.grid = {};
            ChangeDocumentMusic(QCoreApplication::translate("MusicMenu", "音楽を外す"), s);
            break;
        case IDM_MUSIC_OFFSET:
            if (!AskNumber(QCoreApplication::translate("MusicMenu", "開始位置"),
                           QCoreApplication::translate("MusicMenu",
                                                       "保存番号 0 のポーズで聞こえる曲の位置（秒、%1～%2。"
                                                       "負なら曲はあとから始まる）\n今は %3 秒")
                               .arg(Number(-kMaxOffset), Number(kMaxOffset), Number(s.offset)),
                           s.offset, -kMaxOffset, kMaxOffset,
                           QCoreApplication::translate(
                               "MusicMenu", "開始位置は「1.5」や「-0.25」のように秒数で入力してください。"),
                           &v))
                break;
            s.offset = v;
            ChangeDocumentMusic(QCoreApplication::translate("MusicMenu", "開始位置"), s);
            break;
        case IDM_MUSIC_VOLUME: {
            // Volume is stored as a fraction and shown as a percent with one decimal. For example,
            // 0.756 gives round(756) / 10 = 75.6.
            QString text = Number(std::round(s.volume * 1000.0) / 10.0);
            if (!CurrentPrompter()->AskText(QCoreApplication::translate("MusicMenu", "音量（0〜100 %）"),
                                            &text))
                break;
            text = text.trimmed();
            // A trailing ASCII or full-width percent sign is accepted and removed.
            if (text.endsWith(QLatin1Char('%')) || text.endsWith(QChar(0xFF05))) text.chop(1);
            if (!TypedNumber(text, &v) || v < 0 || v > 100) {
                MessageBoxA(QCoreApplication::translate("MusicMenu",
                                                        "音量は 0 から 100 までの数で入力してください。"),
                            QCoreApplication::translate("MusicMenu", "音量"), MB_OK);
                break;
            }
            s.volume = v / 100.0;
            ChangeDocumentMusic(QCoreApplication::translate("MusicMenu", "音量"), s);
            break;
        }
        case IDM_MUSIC_MUTE:
            s.muted = !s.muted;
            ChangeDocumentMusic(QCoreApplication::translate("MusicMenu", "ミュート"), s);
            break;
        case IDM_MUSIC_TEMPO: {
            // The field stays empty while there is no tempo yet.
            QString text = s.hasGrid ? Number(s.grid.bpm) : QString();
            const QString range = QCoreApplication::translate("MusicMenu", "1 分間の拍数（bpm、%1～%2）")
                                      .arg(Number(kMinBpm), Number(kMaxBpm));
            const QString now = s.hasGrid ? QCoreApplication::translate("MusicMenu", "今は %1").arg(text)
                                          : QCoreApplication::translate("MusicMenu", "まだ決まっていません");
            if (!CurrentPrompter()->AskLabelledText(QCoreApplication::translate("MusicMenu", "テンポ"),
                                                    range + QLatin1Char('\n') + now, &text))
                break;
            // Only the parse is checked here. The range is left to CheckBpm in ChangeTempo.
            if (!TypedNumber(text, &v)) {
                MessageBoxA(QCoreApplication::translate(
                                "MusicMenu", "テンポは「120」のように 1 分間の拍数で入力してください。"),
                            QCoreApplication::translate("MusicMenu", "テンポ"), MB_OK);
                break;
            }
            ChangeTempo(v);
            break;
        }
        case IDM_MUSIC_FIRST_BEAT:
            if (!s.hasGrid ||
                !AskNumber(QCoreApplication::translate("MusicMenu", "最初の拍"),
                           QCoreApplication::translate(
                               "MusicMenu", "最初の拍の位置（曲の始めからの秒、%1～%2）\n今は %3 秒")
                               .arg(Number(0.0), Number(kMaxOffset), Number(s.grid.firstBeat)),
                           s.grid.firstBeat, 0.0, kMaxOffset,
                           QCoreApplication::translate(
                               "MusicMenu", "最初の拍は「0.5」のように 0 以上の秒数で入力してください。"),
                           &v))
                break;
            // Normalised brings a typed beat into the first period. For example, 1.3 with
            // 0.5-second beats becomes 0.3.
            s.grid.firstBeat = v;
            s.grid = Normalised(s.grid);
            ChangeDocumentMusic(QCoreApplication::translate("MusicMenu", "最初の拍"), s);
            break;
        case IDM_MUSIC_DOUBLE_TEMPO:
        case IDM_MUSIC_HALF_TEMPO:
            if (!s.hasGrid) break;
            // For example, 120 bpm becomes 240 or 60, unless CheckBpm refuses the result.
            ChangeTempo(id == IDM_MUSIC_DOUBLE_TEMPO ? s.grid.bpm * 2.0 : s.grid.bpm / 2.0);
            break;
        case IDM_MUSIC_TAP_TEMPO:
            if (s.HasSong()) Tap();
            break;
        case IDM_MUSIC_FIT_BEATS:
            if (s.hasGrid) FitBeats(window);
            break;
        case IDM_MUSIC_DRAFT:
            // The draft dialog receives the decoded song only while it plays. Otherwise it
            // receives null.
            if (s.hasGrid) DraftDialogCommand(window, gActive ? gLoaded.song : nullptr);
            break;
        case IDM_MUSIC_METER: {
            if (!s.hasGrid) break;
            // Any stored meter other than 3 is shown as 4.
            const int now = s.beatsPerBar == 3 ? 3 : 4;
            QString text = QString::number(now);
            if (!CurrentPrompter()->AskLabelledText(
                    QCoreApplication::translate("MusicMenu", "拍子"),
                    QCoreApplication::translate("MusicMenu", "1 小節の拍数（3 か 4）\n今は %1").arg(now),
                    &text))
                break;
            // Only exactly 3 or 4 are accepted, so 3.5 is refused.
            if (!TypedNumber(text, &v) || (v != 3 && v != 4)) {
                MessageBoxA(
                    QCoreApplication::translate("MusicMenu", "1 小節の拍数は 3 か 4 で入力してください。"),
                    QCoreApplication::translate("MusicMenu", "拍子"), MB_OK);
                break;
            }
            SetBeatsPerBarCommand(int(v));
            break;
        }
        default:
            break;
    }
}

// The peaks are given out only while the song is active, so a loaded but unplayed song draws no
// waveform.
const SongPeaks* EditorSongPeaks() { return gActive ? gLoaded.peaks.get() : nullptr; }
int EditorSongSerial() { return gSerial; }
// The notice stays empty unless the song plays and the document, path, tempo and first beat all
// match what Finish recorded as unsure.
QString EditorTempoNotice() {
    const MusicSettings& m = DocumentMusic();
    if (!gActive || gUnsure.document != DocumentMusicSerial() || m.path != gUnsure.path || !m.hasGrid ||
        m.grid.bpm != gUnsure.grid.bpm || m.grid.firstBeat != gUnsure.grid.firstBeat)
        return {};
    return QCoreApplication::translate("MusicMenu", "テンポが確かではありません: テンポ×2/÷2 で直せます");
}
// Retired jobs still running do not count as loading.
bool MusicLoading() { return gJob != nullptr; }

void SetTapClocks(TapClocks clocks) { gClocks = std::move(clocks); }

void SetFitBeats(std::function<bool(const MusicFit& fit)> fit) { gFit = std::move(fit); }

bool ParseBeatsPerSegment(const QString& text, int segments, std::vector<double>* beats, QString* why) {
    // Numbers may be separated by commas, ideographic commas or whitespace. NFKC first turns a
    // full-width comma into ','.
    static const QRegularExpression kSeparators(QStringLiteral("[,、\\s]+"));
    const QStringList parts =
        text.normalized(QString::NormalizationForm_KC).split(kSeparators, Qt::SkipEmptyParts);
    std::vector<double> out;
    for (const QString& part : parts) {
        double v = 0;
        // Each number must be above 0 and at most kMaxBeatsPerSegment. `beats` is left untouched
        // on any refusal.
        if (!TypedNumber(part, &v) || v <= 0 || v > kMaxBeatsPerSegment) {
            *why = QCoreApplication::translate("MusicMenu",
                                               "拍数は 0 より大きく %1 以下の数で入力してください。")
                       .arg(Number(kMaxBeatsPerSegment));
            return false;
        }
        out.push_back(v);
    }
    if (out.empty()) {
        *why = QCoreApplication::translate("MusicMenu", "1区間の拍数を入力してください。");
        return false;
    }
    // Either one number for every segment or one per segment. For example, with 3 segments, "2"
    // and "2, 1, 1" pass but "2, 1" is refused.
    if (out.size() != 1 && out.size() != size_t(segments)) {
        *why = QCoreApplication::translate("MusicMenu", "拍数は 1 つか、区間の数（%1）だけ入力してください。")
                   .arg(segments);
        return false;
    }
    *beats = std::move(out);
    // `why` is cleared on success because FitDialog::accept treats any text in it as a refusal.
    why->clear();
    return true;
}
