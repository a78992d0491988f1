// The draft dialog (see draft_dialog.h).
#include "draft_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>

#include "frame_loop.h"
#include "model/pose_tools.h"
#include "panels/draft_commands.h"
#include "panels/pages.h"
#include "panels/shared_commands.h"
#include "platform/d3d/gl_view.h"

namespace {

class DraftDialog;
// The one open draft dialog. DraftDialogCommand refuses a second one while it is set, and
// CancelDraftDialog and DropDraftDialog reach the dialog through it. The constructor sets it at
// its end and the destructor clears it.
DraftDialog* gOpen = nullptr;

class DraftDialog final : public QDialog {
public:
    DraftDialog(QWidget* parent, std::shared_ptr<const Song> song, int from, int to)
        : QDialog(parent), before_(CaptureDraft(0, kSlotCount - 1)) {
        setWindowTitle(QCoreApplication::translate("DraftDialog", "振り付けの下書き"));
        song_ = DraftSongOfSettings(DocumentMusic(), song.get());
        // The slots' song times are taken once; the section and marker choices map onto slots
        // through them.
        for (int n = 0; n < kSlotCount; ++n) times_[n] = SlotSongTime(n);
        // The library: the stored slots before the range, by default.
        int first = -1, last = -1;
        // By default the library is the first through last stored pose before the range. With from
        // = 10 and poses at 2, 5 and 7, it is 2..7; with no pose before the range it is 0..0.
        for (int n = 0; n < from; ++n)
            if (SlotHoldsPose(Cha.pTop, n)) {
                if (first < 0) first = n;
                last = n;
            }
        auto* form = new QFormLayout(this);
        libraryFrom_ = Spin("libraryFrom", std::max(first, 0));
        libraryTo_ = Spin("libraryTo", std::max(last, 0));
        form->addRow(QCoreApplication::translate("DraftDialog", "ライブラリ:"),
                     Range(libraryFrom_, libraryTo_));
        mirror_ = new QCheckBox(QCoreApplication::translate("DraftDialog", "鏡像も使う"), this);
        mirror_->setObjectName(QStringLiteral("mirror"));
        form->addRow(QString(), mirror_);
        from_ = Spin("from", from);
        to_ = Spin("to", to);
        form->addRow(QCoreApplication::translate("DraftDialog", "下書きする保存番号:"), Range(from_, to_));
        // The range from a section or a marker of the song to another.
        const MusicSettings& m = DocumentMusic();
        startAt_ = new QComboBox(this);
        endAt_ = new QComboBox(this);
        startAt_->setObjectName(QStringLiteral("startAt"));
        endAt_->setObjectName(QStringLiteral("endAt"));
        // Item 0 carries no time. The handlers below ignore it and leave the slot range as it is.
        for (QComboBox* box : {startAt_, endAt_})
            box->addItem(QCoreApplication::translate("DraftDialog", "保存番号のとおり"));
        for (const MusicSection& sec : m.sections) {
            const QString label = QString::fromStdString(sec.label);
            startAt_->addItem(QCoreApplication::translate("DraftDialog", "セクション %1 の始め（%2 秒）")
                                  .arg(label, Seconds(sec.start)),
                              sec.start);
            endAt_->addItem(QCoreApplication::translate("DraftDialog", "セクション %1 の終わり（%2 秒）")
                                .arg(label, Seconds(sec.end)),
                            sec.end);
        }
        for (const SongMarker& marker : m.markers)
            for (QComboBox* box : {startAt_, endAt_})
                box->addItem(QCoreApplication::translate("DraftDialog", "マーカー「%1」（%2 秒）")
                                 .arg(marker.name, Seconds(marker.time)),
                             marker.time);
        auto* song_range = new QHBoxLayout;
        song_range->addWidget(startAt_);
        song_range->addWidget(new QLabel(QCoreApplication::translate("DraftDialog", "から"), this));
        song_range->addWidget(endAt_);
        song_range->addWidget(new QLabel(QCoreApplication::translate("DraftDialog", "まで"), this));
        form->addRow(QCoreApplication::translate("DraftDialog", "曲の範囲:"), song_range);
        energy_ = new QSlider(Qt::Horizontal, this);
        energy_->setObjectName(QStringLiteral("energy"));
        energy_->setRange(0, 100);
        energy_->setValue(50);
        auto* amount = new QHBoxLayout;
        amount->addWidget(new QLabel(QCoreApplication::translate("DraftDialog", "静か"), this));
        amount->addWidget(energy_, 1);
        amount->addWidget(new QLabel(QCoreApplication::translate("DraftDialog", "活発"), this));
        form->addRow(QCoreApplication::translate("DraftDialog", "動きの量:"), amount);
        repeat_ = new QCheckBox(QCoreApplication::translate("DraftDialog", "繰り返しをそろえる"), this);
        repeat_->setObjectName(QStringLiteral("repeat"));
        repeat_->setChecked(true);
        form->addRow(QString(), repeat_);
        mirrorRepeats_ =
            new QCheckBox(QCoreApplication::translate("DraftDialog", "繰り返しは左右反転で"), this);
        mirrorRepeats_->setObjectName(QStringLiteral("mirrorRepeats"));
        form->addRow(QString(), mirrorRepeats_);
        // The repeat-mirror box is enabled and disabled only when the repeat box toggles.
        connect(repeat_, &QCheckBox::toggled, mirrorRepeats_, &QWidget::setEnabled);
        why_ = new QLabel(this);
        why_->setObjectName(QStringLiteral("why"));
        why_->setWordWrap(true);
        form->addRow(why_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Cancel)
            ->setText(QCoreApplication::translate("DraftDialog", "キャンセル"));
        another_ = buttons->addButton(QCoreApplication::translate("DraftDialog", "別の案"),
                                      QDialogButtonBox::ActionRole);
        another_->setObjectName(QStringLiteral("another"));
        // The draft plays while the dialog is open: the frames run here then.
        play_ = buttons->addButton(QCoreApplication::translate("DraftDialog", "再生／停止"),
                                   QDialogButtonBox::ActionRole);
        play_->setObjectName(QStringLiteral("play"));
        frames_ = new QTimer(this);
        // A zero interval runs a frame at each pass of the dialog's own event loop, so playback
        // advances while the modal dialog is open.
        frames_->setInterval(0);
        connect(frames_, &QTimer::timeout, this, [] { RunFrame(); });
        connect(play_, &QPushButton::clicked, this, [this] {
            // Playback and the frame timer are toggled together, so frames run only while this
            // dialog started playback.
            TogglePlayback();
            if (frames_->isActive())
                frames_->stop();
            else
                frames_->start();
        });
        ok_ = buttons->button(QDialogButtonBox::Ok);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(another_, &QPushButton::clicked, this, [this] {
            // A new seed asks for another draft with the same settings.
            ++seed_;
            Redraft();
        });
        form->addRow(buttons);

        // Any change to a setting drafts again at once.
        for (QSpinBox* box : {libraryFrom_, libraryTo_, from_, to_})
            connect(box, &QSpinBox::valueChanged, this, [this] { Redraft(); });
        for (QCheckBox* box : {mirror_, repeat_, mirrorRepeats_})
            connect(box, &QCheckBox::toggled, this, [this] { Redraft(); });
        connect(energy_, &QSlider::valueChanged, this, [this] { Redraft(); });
        connect(startAt_, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i <= 0) return;
            const double t = startAt_->itemData(i).toDouble();
            int n = 0;
            while (n < kSlotCount - 1 && times_[n] < t - 1e-6) ++n;
            from_->setValue(n);
        });
        connect(endAt_, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i <= 0) return;
            const double t = endAt_->itemData(i).toDouble();
            int n = 0;
            while (n < kSlotCount - 1 && times_[n + 1] < t - 1e-6) ++n;
            to_->setValue(n);
        });
        gOpen = this;
        // The document shows a draft as soon as the dialog opens.
        Redraft();
    }
    ~DraftDialog() override {
        if (gOpen == this) gOpen = nullptr;
        // A dialog destroyed without accept or reject still puts the captured document back.
        Cancel();
    }

    void accept() override {
        // Accepting needs a draft that succeeded, and it happens once.
        if (done_ || !drafted_) return;
        // done_ is set first, so the destructor's Cancel leaves the accepted draft in place.
        done_ = true;
        StopPlaying();
        RecordDraft(before_, from_->value(), to_->value());
        QDialog::accept();
    }
    void reject() override {
        Cancel();
        QDialog::reject();
    }
    // The document went: nothing is put back into the one that came.
    void Drop() {
        // done_ without PutDraft: the capture of the old document is never written into the new
        // one, here or in the destructor.
        done_ = true;
        StopPlaying();
        QDialog::reject();
    }

private:
    QSpinBox* Spin(const char* name, int value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        // Every slot box covers exactly the existing slots.
        box->setRange(0, kSlotCount - 1);
        box->setValue(value);
        return box;
    }
    QHBoxLayout* Range(QSpinBox* a, QSpinBox* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(new QLabel(QCoreApplication::translate("DraftDialog", "～"), this));
        row->addWidget(b);
        return row;
    }
    static QString Seconds(double t) { return QLocale::c().toString(t, 'f', 2); }

    // The play of the draft ends with the dialog.
    void StopPlaying() {
        // Playback is stopped only if this dialog's frames are running, so playback started
        // elsewhere is left alone.
        if (!frames_->isActive()) return;
        frames_->stop();
        StopPlayback();
    }
    void Cancel() {
        StopPlaying();
        // done_ keeps a reject followed by the destructor from restoring twice, and keeps any
        // restore from following an accept or a drop.
        if (done_) return;
        done_ = true;
        PutDraft(before_);
    }

    // The document back as it was, then the draft of the entries now.
    void Redraft() {
        // After an accept, a cancel or a drop, settings changes no longer touch the document.
        if (done_) return;
        // The capture is restored first, so each draft starts from the original document, not from
        // the previous draft.
        PutDraft(before_);
        DraftRequest r;
        r.libraryFrom = libraryFrom_->value();
        r.libraryTo = libraryTo_->value();
        r.from = from_->value();
        r.to = to_->value();
        r.energy = energy_->value() / 100.0;
        r.mirror = mirror_->isChecked();
        r.repeat = repeat_->isChecked();
        r.mirrorRepeats = mirrorRepeats_->isChecked();
        r.seed = seed_;
        QString why;
        DraftResult result;
        // Reversed ranges are refused without drafting, leaving the document just as it was
        // captured.
        if (r.libraryFrom > r.libraryTo || r.from > r.to)
            why = QCoreApplication::translate("DraftDialog",
                                              "範囲は始めの保存番号を終わり以下にしてください。");
        else
            DraftIntoDocument(song_, r, &result, &why);
        drafted_ = why.isEmpty();
        why_->setText(drafted_ ? QString()
                               : QCoreApplication::translate("DraftDialog", "下書きできません。%1").arg(why));
        // OK follows the last attempt, so a failed redraft disables it even after an earlier
        // success.
        ok_->setEnabled(drafted_);
        // A repaint draws a frame even while no frame runs.
        if (g_view) g_view->update();
        if (QWidget* w = parentWidget()) w->update();
    }

    DraftCapture before_;
    DraftSong song_;
    double times_[kSlotCount];
    QSpinBox *libraryFrom_, *libraryTo_, *from_, *to_;
    QCheckBox *mirror_, *repeat_, *mirrorRepeats_;
    QComboBox *startAt_, *endAt_;
    QSlider* energy_;
    QLabel* why_;
    QPushButton *another_, *play_, *ok_;
    QTimer* frames_;
    uint64_t seed_ = 0;
    bool drafted_ = false;
    bool done_ = false;
};

}  // namespace

void DraftDialogCommand(HWND window, std::shared_ptr<const Song> song) {
    // Only one draft dialog at a time; a second request does nothing.
    if (gOpen) return;
    int from = 0, to = 0;
    bool common = false;
    // The front page's range is used if it gives one, else the shown play range. The common flag
    // is not used here.
    if (!FrontPageRange(&from, &to, &common)) ShownPlayRange(&from, &to, &common);
    from = std::clamp(from, 0, kSlotCount - 1);
    // to is clamped to at least from, so the range starts ordered.
    to = std::clamp(to, from, kSlotCount - 1);
    DraftDialog dialog(window, std::move(song), from, to);
    // exec blocks until the dialog closes. The destructor then clears gOpen and restores the
    // document unless the draft was accepted or dropped.
    dialog.exec();
}

void CancelDraftDialog() {
    // reject puts the captured document back and closes the dialog.
    if (gOpen) gOpen->reject();
}

void DropDraftDialog() {
    // The dialog closes without restoring, for when its document is gone.
    if (gOpen) gOpen->Drop();
}
