// The Qt prompter (see qt_prompter.h).
#include "qt_prompter.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include "controls.h"
#include "hwnd.h"

namespace {

// Index of the filter the dialog reports. With the details hidden, Qt may
// report the label alone ("全てのファイル") rather than the whole filter.
int FilterIndex(const QStringList& filters, const QString& chosen) {
    // An entry matches on its whole text or on its label alone, the text before the last " (": for
    // "画像 (*.png)" a reported "画像" gives that entry's index. Nothing matched falls back to 0, the
    // first filter.
    for (int i = 0; i < filters.size(); ++i) {
        const QString& f = filters[i];
        if (f == chosen || f.left(f.lastIndexOf(QStringLiteral(" ("))) == chosen) return i;
    }
    return 0;
}

// The name dialog: edit 1009, OK (1, default) and キャンセル (2).
class NameDialog : public QDialog {
public:
    // The window flags give the dialog a title bar, system menu and close button only.
    NameDialog(QWidget* owner, const QString& caption, const NameCheck& check)
        : QDialog(owner,
                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
          check_(check) {
        setWindowTitle(caption);
        // Laid out in dialog units of the 8-point font, like the pages.
        setFixedSize(DialogUnits(0, 0, 186, 46).size());
        QFont small = font();
        small.setPointSize(8);
        setFont(small);
        edit_ = new QLineEdit(this);
        edit_->setObjectName(QStringLiteral("1009"));
        edit_->setGeometry(DialogUnits(7, 18, 113, 12));
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("1"));
        ok->setGeometry(DialogUnits(129, 7, 50, 14));
        ok->setDefault(true);
        auto* cancel = new QPushButton(QCoreApplication::translate("QtPrompter", "キャンセル"), this);
        cancel->setObjectName(QStringLiteral("2"));
        cancel->setGeometry(DialogUnits(129, 24, 50, 14));
        // OK ends the dialog with IDOK only once the check accepts the text; a refused text is
        // cleared and focus returns to the field, so the user can type again in the same dialog.
        connect(ok, &QPushButton::clicked, this, [this] {
            if (check_(edit_->text())) {
                done(IDOK);
                return;
            }
            edit_->clear();
            activateWindow();
            edit_->setFocus();
        });
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
        edit_->setFocus();
    }
    // Escape and the close button end with IDCANCEL instead of QDialog's Rejected (0), so exec
    // always returns one of the two ids.
    void reject() override { done(IDCANCEL); }

private:
    // Copied in; called once for each press of OK.
    NameCheck check_;
    QLineEdit* edit_;
};

// Made at the first step, when the number of steps is known; Qt shows it
// once the steps so far let it expect more than half a second in all.
class QtProgress : public ProgressWindow {
public:
    explicit QtProgress(const QString& title) : title_(title) {}
    // The dialog is made on the first call and takes its range from that call's total; later
    // totals are not applied, so the count of steps must be known at the first step.
    void Step(int done, int total, const QString& text) override {
        if (!dialog_) {
            dialog_ = std::make_unique<QProgressDialog>(g_hwnd);
            dialog_->setWindowTitle(title_);
            dialog_->setCancelButton(nullptr);
            // Window-modal over the main window; minimumDuration of 500 ms is the half second
            // after which Qt shows it.
            dialog_->setWindowModality(Qt::WindowModal);
            dialog_->setMinimumDuration(500);
            dialog_->setRange(0, total);
        }
        dialog_->setLabelText(text);
        dialog_->setValue(done);
    }

private:
    QString title_;
    // Owned here, so the window goes when this object is destroyed.
    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace

int QtPrompter::Message(const QString& text, const QString& caption, int buttons) {
    // The standard Save, Discard and Cancel buttons are only relabelled, so exec's result is
    // compared with the standard button values.
    if (buttons == MB_SAVECHANGES) {
        QMessageBox box(QMessageBox::Warning, caption, text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, g_hwnd);
        box.button(QMessageBox::Save)->setText(QCoreApplication::translate("QtPrompter", "保存"));
        box.button(QMessageBox::Discard)->setText(QCoreApplication::translate("QtPrompter", "保存しない"));
        box.button(QMessageBox::Cancel)->setText(QCoreApplication::translate("QtPrompter", "キャンセル"));
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        const int r = box.exec();
        // Escape presses Cancel, which maps to IDCANCEL.
        return r == QMessageBox::Save ? IDYES : r == QMessageBox::Discard ? IDNO : IDCANCEL;
    }
    if (buttons == MB_RECOVER) {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, g_hwnd);
        QPushButton* restore =
            box.addButton(QCoreApplication::translate("QtPrompter", "復元"), QMessageBox::AcceptRole);
        QPushButton* discard =
            box.addButton(QCoreApplication::translate("QtPrompter", "破棄"), QMessageBox::DestructiveRole);
        QPushButton* later =
            box.addButton(QCoreApplication::translate("QtPrompter", "あとで"), QMessageBox::RejectRole);
        box.setDefaultButton(restore);
        box.setEscapeButton(later);
        box.exec();
        // Escape clicks `later`, the escape button, so it comes back as IDCANCEL.
        return box.clickedButton() == restore ? IDYES : box.clickedButton() == discard ? IDNO : IDCANCEL;
    }
    const bool yesNo = buttons == MB_YESNO;
    QMessageBox box(QMessageBox::NoIcon, caption, text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, g_hwnd);
    const int r = box.exec();
    // Any other button value, MB_OK included, shows a lone OK and returns IDOK however the box was
    // closed.
    if (!yesNo) return IDOK;
    // A Yes/No box closed without choosing Yes counts as No.
    return r == QMessageBox::Yes ? IDYES : IDNO;
}

FileAnswer QtPrompter::AskFile(const FileQuestion& q) {
    QFileDialog dlg(g_hwnd, q.title);
    // Qt's own dialog is used; with HideNameFilterDetails it may report a filter by its label,
    // which is why FilterIndex also matches labels.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(q.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(q.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    // The caller asks about replacing the file it will really write, which
    // may differ from the typed name by an added extension.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setOption(QFileDialog::ReadOnly, false);
    dlg.setNameFilters(q.filters);
    // An out-of-range filterIndex leaves the dialog's first filter selected.
    if (q.filterIndex >= 0 && q.filterIndex < q.filters.size())
        dlg.selectNameFilter(q.filters[q.filterIndex]);
    dlg.setDirectory(q.startDir);
    if (!q.startFile.isEmpty()) dlg.selectFile(q.startFile);
    FileAnswer a;
    // A cancelled dialog, or one with nothing selected, gives the default answer with accepted
    // false.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return a;
    a.accepted = true;
    a.path = dlg.selectedFiles().first();
    a.filterIndex = FilterIndex(q.filters, dlg.selectedNameFilter());
    return a;
}

bool QtPrompter::AskText(const QString& title, QString* text) {
    // Asks as the labelled form with an empty label.
    return AskLabelledText(title, QString(), text);
}

bool QtPrompter::AskLabelledText(const QString& title, const QString& label, QString* text) {
    bool ok = false;
    const QString t = QInputDialog::getText(g_hwnd, title, label, QLineEdit::Normal, *text, &ok);
    // The dialog starts from the caller's text, which changes only on OK; on cancel it keeps its
    // value.
    if (ok) *text = t;
    return ok;
}

int QtPrompter::AskName(const QString& caption, const NameCheck& check) {
    NameDialog dlg(g_hwnd, caption, check);
    // exec returns the code NameDialog passed to done, IDOK or IDCANCEL.
    return dlg.exec() == IDOK ? IDOK : IDCANCEL;
}

int QtPrompter::PopupMenu(const std::vector<MenuEntry>& entries, QPoint screenPos) {
    QMenu menu(g_hwnd);
    // Each entry's id is kept in its action's data; the actions belong to the menu and go with it.
    for (const MenuEntry& e : entries) menu.addAction(e.text)->setData(e.id);
    // Centred horizontally on the click, as the context menu of the tree was designed.
    const QPoint at(screenPos.x() - menu.sizeHint().width() / 2, screenPos.y());
    QAction* chosen = menu.exec(at);
    // A dismissed menu gives no action and so 0; an entry with id 0 cannot be told apart from a
    // dismissal.
    return chosen ? chosen->data().toInt() : 0;
}

std::unique_ptr<ProgressWindow> QtPrompter::ShowProgress(const QString& title) {
    // Nothing shows yet; QtProgress makes its window at the first Step.
    return std::make_unique<QtProgress>(title);
}
