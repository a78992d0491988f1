// Kavconv's dialog (see dialog.h).
#include "dialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "conv.h"
#include "conv_prompter.h"

namespace kavconv {

namespace {

// The dialog was designed in dialog units of an 8-point font.
QRect Units(int x, int y, int w, int h) {
    // Scales x and w by 1.5 and y and h by 1.625, rounding each one; e.g. Units(0, 0, 186, 90)
    // gives 279 by 146 pixels (90 * 1.625 = 146.25).
    return QRect(qRound(x * 1.5), qRound(y * 1.625), qRound(w * 1.5), qRound(h * 1.625));
}

// Shared by both file dialogs, the overwrite question and the conversion notice; the "kavconv"
// context lets the English catalogue replace it.
QString Title() { return QCoreApplication::translate("kavconv", "ファイル選択"); }

QString ErrorCaption() { return QCoreApplication::translate("kavconv", "エラー"); }

}  // namespace

// Only title, system menu and close button hints are requested, so the frame offers no minimize or
// maximize.
ConvDialog::ConvDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Kavconv"));
    // A fixed size keeps the children's absolute geometries, all given in the same units, inside
    // the window.
    setFixedSize(Units(0, 0, 186, 90).size());
    // The units above assume an 8-point font; a larger one would not fit the buttons.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    // The object name is the control id in decimal, e.g. "1001", so a control can be found by its
    // id.
    auto pathBox = [this](int id, QRect where) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        edit->setReadOnly(true);
        edit->setGeometry(where);
        return edit;
    };
    auto button = [this](int id, const QString& text, QRect where) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        b->setGeometry(where);
        // Every button reports its own id to DialogProc1, so all commands pass through one switch.
        connect(b, &QPushButton::clicked, this, [this, id] { DialogProc1(id); });
        return b;
    };
    edit1001_ = pathBox(IDC_TEXTPATH, Units(7, 7, 96, 13));
    edit1002_ = pathBox(IDC_PRTPATH, Units(7, 31, 96, 13));
    QPushButton* gousei =
        button(IDC_GOUSEI, QCoreApplication::translate("kavconv", "合成"), Units(23, 57, 126, 14));
    QPushButton* textOpen = button(IDC_TEXTOPEN, QCoreApplication::translate("kavconv", "txtファイル読込"),
                                   Units(118, 7, 61, 14));
    QPushButton* prtOpen = button(IDC_PRTOPEN, QCoreApplication::translate("kavconv", "prtファイル読込"),
                                  Units(118, 29, 61, 14));
    // Enter presses 合成.
    gousei->setDefault(true);
    // Tab goes from the two path boxes to 合成 and then to the two open buttons.
    setTabOrder(edit1001_, edit1002_);
    setTabOrder(edit1002_, gousei);
    setTabOrder(gousei, textOpen);
    setTabOrder(textOpen, prtOpen);
}

// Result 0 on Esc and on the close box alike; main ignores the result either way.
void ConvDialog::reject() { done(0); }

// Clicks on the path boxes do nothing, and any id not listed here ends the dialog with 0.
void ConvDialog::DialogProc1(int id) {
    switch (id) {
        case IDC_TEXTOPEN:
            ChooseInput(true);
            break;
        case IDC_PRTOPEN:
            ChooseInput(false);
            break;
        case IDC_GOUSEI:
            Gousei();
            break;
        case IDC_TEXTPATH:
        case IDC_PRTPATH:
            break;
        default:
            done(0);
            break;
    }
}

void ConvDialog::ChooseInput(bool text) {
    // Binds references to either the text pair or the prt pair, so one body serves both buttons.
    QString& full = text ? textFullFileName : prtFullFileName;
    QString& name = text ? textFileName : prtFileName;
    const QString ext = text ? QStringLiteral(".txt") : QStringLiteral(".prt");
    FileQuestion q;
    q.title = Title();
    // The file type's own filter comes first, so the default selectedFilter of 0 preselects it.
    q.filters = {text ? QCoreApplication::translate("kavconv", "テキストファイル (*.txt)")
                      : QCoreApplication::translate("kavconv", "PRTファイル (*.prt)"),
                 QCoreApplication::translate("kavconv", "全てのファイル (*)")};
    q.directory = CurrentPath;
    q.file = full;
    FileAnswer a = GetPrompter()->OpenFile(this, q);
    // An empty path means cancel, and the previous choice stays.
    if (a.path.isEmpty()) return;
    // The full path is stored before the extension check, and a wrong extension still ends the
    // dialog.
    full = a.path;
    // Lowercased, so "Dance.TXT" becomes "dance.txt" and passes the ".txt" test.
    name = QFileInfo(a.path).fileName().toLower();
    if (!name.endsWith(ext)) {
        GetPrompter()->Notice(this, QCoreApplication::translate("kavconv", "ファイルが開けません"),
                              ErrorCaption());
        done(0);
        return;
    }
    if (text) {
        edit1001_->setText(full);
        // flg1 and flg2 mark each input as chosen; Gousei does nothing until both are 1.
        flg1 = 1;
    } else {
        edit1002_->setText(full);
        flg2 = 1;
    }
}

void ConvDialog::Gousei() {
    if (flg1 != 1 || flg2 != 1) return;
    QString why;
    // PrtRead runs only when TextRead succeeded; `why` carries the message of whichever one
    // failed.
    if (!TextRead(&why) || !PrtRead(&why)) {
        GetPrompter()->Notice(this, why, ErrorCaption());
        return;
    }
    // Asks for the save path again each time the user declines to overwrite; cancelling leaves
    // without saving.
    for (;;) {
        FileQuestion q;
        q.title = Title();
        q.filters = {QStringLiteral("*.mod (*.mod)"),
                     QCoreApplication::translate("kavconv", "全てのファイル (*)")};
        q.directory = CurrentPath;
        q.file = FullFileName;
        FileAnswer a = GetPrompter()->SaveFile(this, q);
        if (a.path.isEmpty()) return;
        FullFileName = a.path;
        FileName = QFileInfo(a.path).fileName().toLower();
        // Only with the *.mod filter is ".mod" appended, e.g. "song" becomes "song.mod"; with the
        // all-files filter the name stays as typed (lowercased).
        if (a.filter == 0 && !FileName.endsWith(QStringLiteral(".mod"))) FileName += QStringLiteral(".mod");
        // Asked here rather than by the file dialog: the name written may differ
        // from the one typed.
        if (QFileInfo::exists(OutputPath()) &&
            !GetPrompter()->AskYesNo(
                this,
                QCoreApplication::translate("kavconv", "%1 は既に存在します。\n上書きしますか？")
                    .arg(FileName),
                Title()))
            continue;
        break;
    }
    // A failed save reports its reason and skips the conversion notice.
    if (!FileSave(&why)) {
        GetPrompter()->Notice(this, why, ErrorCaption());
        return;
    }
    // Saved; the user must still know which paths were re-encoded.
    if (!prtConverted.empty()) {
        QString text =
            QCoreApplication::translate("kavconv", "%1の次の行はUTF-8として読み、Shift-JISに変換しました。")
                .arg(QFileInfo(prtFullFileName).fileName());
        // Each re-encoded line is appended as its own line with its number and text.
        for (const ConvertedLine& c : prtConverted)
            text += QCoreApplication::translate("kavconv", "\n%1行目: %2").arg(c.line).arg(c.text);
        GetPrompter()->Notice(this, text, Title());
    }
}

}  // namespace kavconv
