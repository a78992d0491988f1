// Qt's own texts speak Japanese once its translations are installed: the
// buttons of a real message box and of a file dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/win/hwnd.h"
#include "platform/win/qt_prompter.h"
#include "platform/win/translations.h"
#include "qt_app_environment.h"
#include "when_shown.h"

namespace {

KAV_QT_TEST_APPLICATION(false);

TEST(QtJapanese, MessageBoxAndFileDialogButtonsAreJapanese) {
    // The Japanese Qt catalogue must be installed before any box is built, or the standard buttons
    // keep their English labels.
    ASSERT_TRUE(InstallQtJapanese()) << "qtbase_ja.qm is missing (package qt6-translations-l10n)";
    QWidget owner;
    owner.show();
    // g_hwnd points at the shown owner only while the dialogs run and is cleared before owner is
    // destroyed.
    g_hwnd = &owner;
    QtPrompter prompter;

    struct Case {
        int buttons;
        QMessageBox::StandardButton button;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {MB_YESNO, QMessageBox::Yes, "Yes", "はい"},
        {MB_YESNO, QMessageBox::No, "No", "いいえ"},
        {MB_OK, QMessageBox::Ok, "OK", "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        QString label;
        // Runs while the modal box is up: it reads the label, then clicks the button so that
        // Message returns.
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            label = box->button(c.button)->text();
            box->button(c.button)->click();
        });
        prompter.Message(QStringLiteral("終了しますか？"), QStringLiteral("終了確認"), c.buttons);
        // OK keeps the same label in Japanese, so that row checks only that the box opens and
        // closes.
        EXPECT_TRUE(label.contains(QString::fromUtf8(c.japanese))) << label.toStdString();
    }

    QString cancel;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        if (auto* box = d->findChild<QDialogButtonBox*>())
            cancel = box->button(QDialogButtonBox::Cancel)->text();
        d->reject();
    });
    QFileDialog dialog(&owner);
    // Without this a platform dialog could appear, and findChild would find no QDialogButtonBox to
    // read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.exec();
    EXPECT_TRUE(cancel.contains(QStringLiteral("キャンセル"))) << cancel.toStdString();
    g_hwnd = nullptr;
}

}  // namespace
