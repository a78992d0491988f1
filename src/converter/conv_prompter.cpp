// The Qt prompter (see conv_prompter.h).
#include "conv_prompter.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

namespace kavconv {

namespace {

ConvPrompter* installed = nullptr;

// Index of the filter the dialog reports. With the details hidden, Qt reports
// the label alone ("全てのファイル"), not the whole filter.
int FilterIndex(const QStringList& filters, const QString& chosen) {
    for (int i = 0; i < filters.size(); ++i) {
        const QString& f = filters[i];
        if (f == chosen || f.left(f.lastIndexOf(QStringLiteral(" ("))) == chosen) return i;
    }
    return 0;
}

FileAnswer RunFileDialog(QWidget* owner, const FileQuestion& q, QFileDialog::AcceptMode mode) {
    QFileDialog dlg(owner, q.title);
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Filters show their labels only ("テキストファイル", "*.mod", ...).
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setNameFilters(q.filters);
    if (q.selectedFilter >= 0 && q.selectedFilter < q.filters.size())
        dlg.selectNameFilter(q.filters[q.selectedFilter]);
    dlg.setDirectory(q.directory);
    if (!q.file.isEmpty()) dlg.selectFile(q.file);
    FileAnswer a;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return a;
    a.path = dlg.selectedFiles().first();
    a.filter = FilterIndex(q.filters, dlg.selectedNameFilter());
    return a;
}

}  // namespace

FileAnswer ConvQtPrompter::OpenFile(QWidget* owner, const FileQuestion& q) {
    return RunFileDialog(owner, q, QFileDialog::AcceptOpen);
}

FileAnswer ConvQtPrompter::SaveFile(QWidget* owner, const FileQuestion& q) {
    return RunFileDialog(owner, q, QFileDialog::AcceptSave);
}

void ConvQtPrompter::Notice(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    // Texts carry paths from files: "<b>" in one is shown, not obeyed.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool ConvQtPrompter::AskYesNo(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

ConvPrompter* GetPrompter() {
    static ConvQtPrompter qt;
    return installed ? installed : &qt;
}

void SetPrompter(ConvPrompter* p) { installed = p; }

bool InstallQtJapanese() {
    // Owned by the application, so that it goes with it.
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    return true;
}

}  // namespace kavconv
