// The editor's video export (see video_dialog.h).
#include "video_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>

#include "platform/win/menu_resource.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "platform/win/winuser.h"
#include "render/frame.h"
#include "render/outline.h"
#include "render/stage_load.h"
#include "video/video.h"
#include "panels/file_commands.h"
#include "panels/pages.h"
#include "panels/shared_commands.h"

namespace {

// The title of the dialog and of every message it leads to.
QString Caption() { return QCoreApplication::translate("VideoDialog", "動画の書き出し"); }

// One entry per choice of the format box: the box is filled from kFormats in order, so its current
// index is an index of kFormats wherever the dialog reads it.
struct Format {
    VideoFormat format;
    const char* name;  // UTF-8, shown translated
    const char* ext;   // empty: a folder
};
// The first entry is the box's starting choice, which is why the starting path ends in ".mp4";
// only the PNG entry has a name to translate, and every name is still passed through translate
// when shown.
const Format kFormats[] = {
    {VideoFormat::Mp4, "MP4 (H.264)", "mp4"},
    {VideoFormat::WebM, "WebM (VP9)", "webm"},
    {VideoFormat::Gif, "GIF", "gif"},
    {VideoFormat::PngSequence, QT_TRANSLATE_NOOP("VideoDialog", "PNG の連番 (フォルダ)"), ""},
};

// What the editor shows now: the range of the page in front, the menus' switches.
VideoOptions FromEditor(HWND window) {
    // Fields not set below (loops, size, and shade when no menu item is checked) keep
    // VideoOptions' own defaults; 0 to 1 is the range when no page in front gives one.
    VideoOptions o;
    o.from = 0, o.to = 1;
    // The pose page plays at the common step, the animation page at the slots' own speeds.
    bool common = true;
    // perSlot changes only when the page in front gave a range; otherwise it stays as VideoOptions
    // sets it.
    if (FrontPageRange(&o.from, &o.to, &common)) o.perSlot = !common;
    // The editor's step scaled to whole hundredths and rounded, kept within the speed box's range
    // of 1 to 25: 0.1 gives 10, and 0.004 gives 0.9, which truncates to 0 and is raised to 1.
    o.speed = qBound(1, int(AnimeFramePlus * 100.0f + 0.5f), 25);
    // One menu switch drives both the grid and the markers.
    o.grid = o.markers = Lineflg != 0;
    o.text = STRflg != 0;
    o.toon = TOONflg != 0;
    // cflg 1 is the fixed camera, 2 the smooth follow; any other value sets neither.
    o.fixedCamera = cflg == 1;
    o.smoothFollow = cflg == 2;
    o.track = DocumentCameraTrack();  // through the camera track when the document has one
    // The shade is 1 to 4 after the checked item of the four; with no window or no checked item it
    // stays as defaulted.
    const int shades[] = {IDM_SHADE_LIGHT, IDM_SHADE_NORMAL, IDM_SHADE_DARK, IDM_SHADE_BLACK};
    for (int i = 0; i < 4; ++i)
        if (window && GetMenuState(GetMenu(window), shades[i]) == MF_CHECKED) o.shade = i + 1;
    // Copied as it is; the dialog rounds it to one of three widths.
    o.outline = LineSize;
    o.red = Red, o.green = Green, o.blue = Blue;
    return o;
}

// The dialog is filled from the editor's options; after exec, Options() and Output() read the
// choices back.
class OptionsDialog final : public QDialog {
public:
    OptionsDialog(QWidget* parent, const VideoOptions& o, const QString& stem, const VideoSong& song)
        : QDialog(parent), song_(song) {
        setWindowTitle(Caption());
        // Giving the form the dialog makes it the dialog's layout, so every widget added to a row
        // becomes the dialog's child and goes with it.
        auto* form = new QFormLayout(this);
        for (const Format& f : kFormats) format_->addItem(QCoreApplication::translate("VideoDialog", f.name));
        form->addRow(QCoreApplication::translate("VideoDialog", "形式"), format_);
        auto* pathRow = new QHBoxLayout;
        auto* browse = new QPushButton(QCoreApplication::translate("VideoDialog", "参照…"));
        pathRow->addWidget(path_, 1);
        pathRow->addWidget(browse);
        form->addRow(QCoreApplication::translate("VideoDialog", "書き出し先"), pathRow);
        // The start directory: the folder of the starting path and where both browse dialogs open.
        dir_ = LocalToQString(CurrentPath);
        // Kept for Retarget, which falls back to it when the path has no name left, as a folder
        // path does.
        stem_ = stem.isEmpty() ? QStringLiteral("dance") : stem;
        path_->setText(QDir(dir_).filePath(stem_ + QStringLiteral(".mp4")));

        // A box for a save number from 0 to kSlotCount - 1; an editor range outside that shows
        // clamped to its ends.
        auto slot = [](int v) {
            auto* s = new QSpinBox;
            s->setRange(0, kSlotCount - 1);
            s->setValue(qBound(0, v, kSlotCount - 1));
            return s;
        };
        from_ = slot(o.from), to_ = slot(o.to);
        auto* range = new QHBoxLayout;
        range->addWidget(from_);
        range->addWidget(new QLabel(QCoreApplication::translate("VideoDialog", "から")));
        range->addWidget(to_);
        form->addRow(QCoreApplication::translate("VideoDialog", "保存番号"), range);
        speeds_->addItems({QCoreApplication::translate("VideoDialog", "共通の速度"),
                           QCoreApplication::translate("VideoDialog", "番号ごとの速度")});
        // Index 0 is the common speed and 1 the speed per number, as Options() reads it back.
        speeds_->setCurrentIndex(o.perSlot ? 1 : 0);
        speed_->setRange(1, 25);
        speed_->setValue(o.speed);
        auto* speedRow = new QHBoxLayout;
        speedRow->addWidget(speeds_);
        speedRow->addWidget(speed_);
        form->addRow(QCoreApplication::translate("VideoDialog", "速度"), speedRow);
        loops_->setRange(1, 1000);
        loops_->setValue(o.loops);
        form->addRow(QCoreApplication::translate("VideoDialog", "繰り返し"), loops_);
        width_->setRange(kVideoMinWidth, kVideoMaxWidth);
        height_->setRange(kVideoMinHeight, kVideoMaxHeight);
        width_->setValue(o.width);
        height_->setValue(o.height);
        auto* size = new QHBoxLayout;
        size->addWidget(width_);
        size->addWidget(new QLabel(QStringLiteral("×")));
        size->addWidget(height_);
        form->addRow(QCoreApplication::translate("VideoDialog", "大きさ"), size);
        grid_->setChecked(o.grid);
        markers_->setChecked(o.markers);
        text_->setChecked(o.text);
        toon_->setChecked(o.toon);
        form->addRow(QCoreApplication::translate("VideoDialog", "表示"), grid_);
        form->addRow(QString(), markers_);
        form->addRow(QString(), text_);
        form->addRow(QCoreApplication::translate("VideoDialog", "トゥーン"), toon_);
        shade_->addItems({QCoreApplication::translate("VideoDialog", "薄い"),
                          QCoreApplication::translate("VideoDialog", "標準"),
                          QCoreApplication::translate("VideoDialog", "濃い"),
                          QCoreApplication::translate("VideoDialog", "真っ黒")});
        // The combo's index is the shade minus one, the inverse of Options().
        shade_->setCurrentIndex(o.shade - 1);
        form->addRow(QCoreApplication::translate("VideoDialog", "影の濃さ"), shade_);
        outline_->addItems({QCoreApplication::translate("VideoDialog", "細い"),
                            QCoreApplication::translate("VideoDialog", "標準"),
                            QCoreApplication::translate("VideoDialog", "太い")});
        // The outline snaps to a choice: below 0.03 thin, below 0.07 standard, else thick; a
        // LineSize of 0.04 shows as standard and is exported as 0.05.
        outline_->setCurrentIndex(o.outline < 0.03f ? 0 : o.outline < 0.07f ? 1 : 2);
        form->addRow(QCoreApplication::translate("VideoDialog", "輪郭"), outline_);
        // The song as the editor plays it: its file and offset.
        auto* soundRow = new QHBoxLayout;
        soundRow->addWidget(sound_);
        soundRow->addWidget(songName_, 1);
        form->addRow(QCoreApplication::translate("VideoDialog", "音"), soundRow);
        form->addRow(QString(), soundNote_);
        // With no song the box stays unchecked, and ShowSound also disables it.
        if (song_.path.isEmpty()) {
            songName_->setText(QCoreApplication::translate("VideoDialog", "(曲がありません)"));
        } else {
            songName_->setText(
                QCoreApplication::translate("VideoDialog", "%1  (ずれ %2 秒)")
                    .arg(QFileInfo(song_.path).fileName(), QString::number(song_.offset, 'f', 2)));
            songName_->setToolTip(song_.path);
            sound_->setChecked(true);
        }
        // The fields the dialog has no control for (camera, track, colours) pass through Options()
        // from this copy unchanged.
        keep_ = o;
        // Run by hand for the first format: the signal that calls Retarget is connected only
        // below, so filling the format box above changed nothing.
        ShowSound(format_->currentIndex());

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Ok)
            ->setText(QCoreApplication::translate("VideoDialog", "書き出す"));
        buttons->button(QDialogButtonBox::Cancel)
            ->setText(QCoreApplication::translate("VideoDialog", "キャンセル"));
        form->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Each change of format rewrites the path and the sound row.
        connect(format_, &QComboBox::currentIndexChanged, this, [this](int i) { Retarget(i); });
        connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    }

    // Starts from keep_ and overwrites every field the dialog shows.
    VideoOptions Options() const {
        VideoOptions o = keep_;
        o.from = from_->value(), o.to = to_->value();
        o.perSlot = speeds_->currentIndex() == 1;
        o.speed = speed_->value();
        o.loops = loops_->value();
        o.width = width_->value(), o.height = height_->value();
        o.grid = grid_->isChecked(), o.markers = markers_->isChecked(), o.text = text_->isChecked();
        o.toon = toon_->isChecked();
        o.shade = shade_->currentIndex() + 1;
        // One width for each outline choice, matching the thresholds used when the dialog opened.
        const float widths[] = {0.02f, 0.05f, 0.09f};
        o.outline = widths[outline_->currentIndex()];
        // A box checked while MP4 was chosen adds no song after a switch to GIF or PNG, because
        // the box is then disabled.
        o.song = sound_->isEnabled() && sound_->isChecked() ? song_ : VideoSong{};
        return o;
    }
    // The output as the format takes it: a folder ends in "/".
    QString Output() const {
        // A typed folder for PNG gets its "/" here: "C:/out/frames" becomes "C:/out/frames/".
        QString p = path_->text().trimmed();
        if (kFormats[format_->currentIndex()].format == VideoFormat::PngSequence &&
            !p.endsWith(QLatin1Char('/')))
            p += QLatin1Char('/');
        return p;
    }

private:
    // A file keeps its folder and name with the format's extension; the PNG
    // files go into the file's folder.
    void Retarget(int i) {
        ShowSound(i);
        const QFileInfo fi(path_->text());
        // A folder path such as "C:/v/" has an empty base name, so switching back from PNG to MP4
        // gives "C:/v/dance.mp4" with the stem kept from the start; "C:/v/a.b.mp4" keeps "a.b".
        const QString stem = fi.completeBaseName().isEmpty() ? stem_ : fi.completeBaseName();
        // A file format replaces the extension; the folder formats keep only the folder, so
        // "C:/v/dance.mp4" becomes "C:/v/".
        path_->setText(*kFormats[i].ext ? fi.path() + QLatin1Char('/') + stem + QLatin1Char('.') +
                                              QLatin1String(kFormats[i].ext)
                                        : fi.path() + QLatin1Char('/'));
    }
    // Only MP4 and WebM carry sound.
    void ShowSound(int i) {
        // The box is usable only for a format with sound and a song to add; the note shows for the
        // other formats.
        const bool sound = kFormats[i].format == VideoFormat::Mp4 || kFormats[i].format == VideoFormat::WebM;
        sound_->setEnabled(sound && !song_.path.isEmpty());
        soundNote_->setVisible(!sound);
    }
    void Browse() {
        const Format& f = kFormats[format_->currentIndex()];
        // A folder format picks a directory, starting at the start directory; a cancelled pick
        // leaves the path.
        if (!*f.ext) {
            const QString d = QFileDialog::getExistingDirectory(this, Caption(), dir_);
            if (!d.isEmpty()) path_->setText(d + QLatin1Char('/'));
            return;
        }
        // A file format asks through the editor's prompter, with the format as the only filter and
        // the current path as the suggestion.
        FileQuestion q;
        q.title = Caption();
        q.filters = {QCoreApplication::translate("VideoDialog", f.name) + QStringLiteral(" (*.") +
                     QLatin1String(f.ext) + QLatin1Char(')')};
        q.startDir = dir_;
        q.save = true;
        q.startFile = path_->text();
        const FileAnswer a = CurrentPrompter()->AskFile(q);
        // A cancelled or empty answer leaves the path as it was.
        if (!a.accepted || a.path.isEmpty()) return;
        QString p = a.path;
        // A name typed without an extension gets the format's; one with another extension is kept,
        // and the format is then decided from the path.
        if (QFileInfo(p).suffix().isEmpty()) p += QLatin1Char('.') + QLatin1String(f.ext);
        path_->setText(p);
    }

    // Created as the dialog is made, before the constructor's body; each is owned by the dialog
    // once placed in a row.
    QComboBox* format_ = new QComboBox;
    QLineEdit* path_ = new QLineEdit;
    QSpinBox *from_ = nullptr, *to_ = nullptr;
    QComboBox* speeds_ = new QComboBox;
    QSpinBox* speed_ = new QSpinBox;
    QSpinBox* loops_ = new QSpinBox;
    QSpinBox* width_ = new QSpinBox;
    QSpinBox* height_ = new QSpinBox;
    QCheckBox* grid_ = new QCheckBox(QCoreApplication::translate("VideoDialog", "床の格子と軸"));
    QCheckBox* markers_ = new QCheckBox(QCoreApplication::translate("VideoDialog", "パーツの印と選択中の箱"));
    QCheckBox* text_ = new QCheckBox(QCoreApplication::translate("VideoDialog", "文字"));
    QCheckBox* toon_ = new QCheckBox(QCoreApplication::translate("VideoDialog", "有効"));
    QComboBox* shade_ = new QComboBox;
    QComboBox* outline_ = new QComboBox;
    QCheckBox* sound_ = new QCheckBox(QCoreApplication::translate("VideoDialog", "音楽を入れる"));
    QLabel* songName_ = new QLabel;
    QLabel* soundNote_ =
        new QLabel(QCoreApplication::translate("VideoDialog", "GIF と PNG には音が入りません"));
    // The song given with an absolute path, so the later change of current directory does not lose
    // it.
    VideoSong song_;
    QString dir_, stem_;
    VideoOptions keep_;
};

}  // namespace

// With a stage, every dancer is rendered from the stage's files; with none, the document in Cha is
// rendered.
void ExportVideoCommand(HWND window, QWidget* view, const VideoSong& song, const Stage* stage,
                        const QString& stagePath) {
    // The stage's video is made from the files: the dancer's changes are saved first, or left out.
    if (stage && !MaybeSaveChanges()) return;
    // The suggested name is the stage file's or the document's, without extension.
    const QString stem = stage ? QFileInfo(stagePath).completeBaseName()
                               : QFileInfo(LocalToQString(FileName)).completeBaseName();
    // Before the start directory becomes the current one below.
    VideoSong absolute = song;
    // QFileInfo resolves a relative path against the current directory, which is changed further
    // down.
    if (!absolute.path.isEmpty()) absolute.path = QFileInfo(song.path).absoluteFilePath();
    OptionsDialog dialog(window, FromEditor(window), stem, absolute);
    if (dialog.exec() != QDialog::Accepted) return;
    const VideoOptions o = dialog.Options();
    const QString output = dialog.Output();
    VideoFormat format;
    QString why;
    // The format is taken from the output path, not from the box; on failure `why` holds the
    // message shown.
    if (!VideoFormatFor(output, &format, &why) || !CheckVideoOptions(o, format, &why)) {
        MessageBoxA(why, Caption(), MB_OK);
        return;
    }
    // With a stage the frame count is not known until its dancers are loaded, so 1 stands in just
    // to pass the check; without one, 0 means failure and `why` says why.
    const int64_t total = stage ? 1 : CountVideoFrames(Cha, o, &why);
    if (total == 0) {
        MessageBoxA(why, Caption(), MB_OK);
        return;
    }

    // Meshes and ramps are found from the start directory, as when drawing.
    SetCurrentDirectoryA(CurrentPath);
    QProgressDialog progress(window);
    progress.setWindowTitle(Caption());
    progress.setCancelButtonText(QCoreApplication::translate("VideoDialog", "キャンセル"));
    progress.setWindowModality(Qt::WindowModal);
    // Shown at once rather than after the usual delay.
    progress.setMinimumDuration(0);
    // The range is an int, so counts beyond it are clamped.
    progress.setRange(0, int(std::min<int64_t>(total, INT32_MAX)));
    bool ok = false, cancelled = false;
    // The view must not paint while the export's device stands in for its own.
    if (view) view->setUpdatesEnabled(false);
    {
        // Both live only in this block, so they are gone before the view paints again.
        VideoRenderer renderer;
        // After the renderer: the figures' meshes go while its device is still there.
        LoadedStage loaded;
        // Loading the dancers runs only after the renderer opened; either failure leaves ok false
        // and its reason in `why`.
        if (stage && renderer.Open(o.width, o.height, &why) &&
            LoadStageDancers(stagePath, *stage, true, &loaded, &why)) {
            // The inverse of FromEditor's scaling: a speed of 10 becomes a step of 0.1.
            SetStageTiming(&loaded, o.perSlot, float(o.speed) / 100.0f);
            // Both ends of the stage's steps are frames: steps 0 to N make N + 1.
            const int64_t frames = StageSteps(loaded) + 1;
            progress.setRange(0, int(std::min<int64_t>(frames, INT32_MAX)));
            ok = renderer.RenderStage(
                &loaded, o, format, output,
                [&progress, frames](int64_t done, int64_t) {
                    progress.setLabelText(
                        QCoreApplication::translate("VideoDialog", "フレーム %1 / %2").arg(done).arg(frames));
                    progress.setValue(int(std::min<int64_t>(done, INT32_MAX)));
                    // Returning false asks the renderer to stop; Cancelled() afterwards tells a
                    // stop from a failure.
                    QCoreApplication::processEvents();
                    return !progress.wasCanceled();
                },
                &why);
            // A cancelled export ends without the failure message.
            cancelled = renderer.Cancelled();
        } else if (!stage && renderer.Open(o.width, o.height, &why)) {
            ok = renderer.Render(
                &Cha, o, format, output,
                [&progress, total](int64_t done, int64_t) {
                    if (done == 0) {
                        // The song is cut before the first frame: the value
                        // stands still, so the cancel button is served here.
                        progress.setLabelText(
                            QCoreApplication::translate("VideoDialog", "曲を読んでいます…"));
                        QCoreApplication::processEvents();
                        return !progress.wasCanceled();
                    }
                    progress.setLabelText(
                        QCoreApplication::translate("VideoDialog", "フレーム %1 / %2").arg(done).arg(total));
                    progress.setValue(int(done));
                    return !progress.wasCanceled();
                },
                &why);
            cancelled = renderer.Cancelled();
        }
    }
    // Painting resumes, and a repaint replaces whatever the export left.
    if (view) {
        view->setUpdatesEnabled(true);
        view->update();
    }
    // Hides the progress dialog before any message.
    progress.reset();
    if (cancelled) return;
    if (!ok) {
        MessageBoxA(why, QCoreApplication::translate("VideoDialog", "書き出し失敗"), MB_OK);
        return;
    }
    if (stage) {
        MessageBoxA(QCoreApplication::translate("VideoDialog", "%1 に書き出しました。")
                        .arg(QFileInfo(output).fileName().isEmpty() ? output : QFileInfo(output).fileName()),
                    Caption(), MB_OK);
        return;
    }
    // A folder output ends in "/" and has no file name, so the whole path is shown instead.
    MessageBoxA(QCoreApplication::translate("VideoDialog", "%1 に書き出しました (%2 フレーム)。")
                    .arg(QFileInfo(output).fileName().isEmpty() ? output : QFileInfo(output).fileName(),
                         QString::number(total)),
                Caption(), MB_OK);
}
