// Kavconv's command line (see cli.h).
#include "cli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "conv.h"

namespace kavconv {

namespace {

// Translated text, turned into UTF-8 bytes so that fprintf and fputs can write it.
QByteArray UsageText() {
    return QCoreApplication::translate(
               "kavconv",
               "使い方: kavconv MOTION.txt PARTS.prt -o OUT.mod\n"
               "  旧形式のモーションファイルと部品リストから振付ファイルを作ります。\n"
               "  引数なしで起動するとダイアログを開きます。\n")
        .toUtf8();
}

QByteArray OptionsText() {
    return QCoreApplication::translate("kavconv",
                                       "\n"
                                       "オプション:\n"
                                       "  -o OUT.mod     書き出す振付ファイル\n"
                                       "  -h, --help     この使い方を表示する。\n"
                                       "  -v, --version  バージョンを表示する。\n")
        .toUtf8();
}

// Prints the reason alone and gives exit status 1; Usage below does the same with the usage text
// added.
int Fail(FILE* err, const QString& why) {
    std::fprintf(err, "kavconv: %s\n", why.toUtf8().constData());
    return 1;
}

int Usage(FILE* err, const QString& why) {
    std::fprintf(err, "kavconv: %s\n%s", why.toUtf8().constData(), UsageText().constData());
    return 1;
}

// A path from a file as it may be shown on a terminal: control characters
// written out, so that a crafted list cannot send escape sequences.
QString Printable(const QString& text) {
    QString out;
    for (QChar c : text) {
        // Characters below 0x20 and DEL are written as lowercase hex, so an escape (0x1B) appears
        // as \x1b.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

}  // namespace

int ConvCommandLine(const QStringList& args, FILE* out, FILE* err) {
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    // -o takes a value and may be given more than once; all its values are collected and a second
    // one is refused after parsing.
    const QCommandLineOption output(QStringLiteral("o"), QString(), QStringLiteral("OUT.mod"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(output);
    // The parser takes the first entry as the program name, so one is put in front of the real
    // arguments.
    if (!parser.parse(QStringList{QStringLiteral("kavconv")} + args)) {
        // A one-letter name was given with one dash and a longer one with two, so "x" is shown as
        // -x and "out" as --out.
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().first();
            return Usage(err, QCoreApplication::translate("kavconv", "不明なオプション %1%2")
                                  .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
        }
        // A trailing -o fails parsing for want of a value; it gets its own message instead of the
        // parser's text.
        if (!args.isEmpty() && args.last() == QStringLiteral("-o"))
            return Usage(err, QCoreApplication::translate("kavconv", "-o の後に出力ファイルがありません"));
        return Usage(err, QCoreApplication::translate("kavconv", "オプションが正しくありません（%1）")
                              .arg(parser.errorText()));
    }
    // Help is checked before version, so with both given only the usage and options are printed;
    // each exits with 0.
    if (parser.isSet(help)) {
        std::fputs(UsageText().constData(), out);
        std::fputs(OptionsText().constData(), out);
        return 0;
    }
    if (parser.isSet(version)) {
        std::fputs("kavconv 1.17\n", out);
        return 0;
    }
    const QStringList inputs = parser.positionalArguments();
    const QStringList outputs = parser.values(output);
    if (outputs.size() > 1) return Usage(err, QCoreApplication::translate("kavconv", "-o が二度あります"));
    if (inputs.size() != 2)
        return Usage(err, QCoreApplication::translate("kavconv", "入力ファイルは二つ必要です"));
    if (outputs.isEmpty() || outputs.first().isEmpty())
        return Usage(err, QCoreApplication::translate("kavconv", "出力ファイルを -o で指定してください"));
    const QString& outName = outputs.first();

    // The converter keeps its names and motion in globals, so they are cleared before this run
    // sets them.
    ConvReset();
    CurrentPath = QDir::currentPath();
    textFullFileName = QDir(CurrentPath).absoluteFilePath(inputs[0]);
    prtFullFileName = QDir(CurrentPath).absoluteFilePath(inputs[1]);
    FullFileName = QDir(CurrentPath).absoluteFilePath(outName);
    FileName = QFileInfo(FullFileName).fileName();
    // QFileInfo gives an empty file name when the output path ends in a separator, e.g. -o out/.
    if (FileName.isEmpty())
        return Fail(err, QCoreApplication::translate("kavconv", "%1はファイル名ではありません").arg(outName));

    // A slip of the keyboard must not replace an input with the output.
    QString target = QFileInfo(OutputPath()).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist yet, so the check only applies
    // when the output exists; it resolves links, so a link to an input is caught too.
    for (const QString& in : {textFullFileName, prtFullFileName})
        if (!target.isEmpty() && QFileInfo(in).canonicalFilePath() == target)
            return Fail(
                err, QCoreApplication::translate("kavconv", "出力先%1は入力ファイルと同じです").arg(outName));

    QString why;
    // The motion file is read first, then the part list, then the file saved; the first failure
    // stops the rest and leaves its reason in why.
    if (!TextRead(&why) || !PrtRead(&why) || !FileSave(&why)) return Fail(err, why);
    // Converted, but the user must know which paths were re-encoded.
    for (const ConvertedLine& c : prtConverted)
        std::fprintf(
            err, "kavconv: %s\n",
            QCoreApplication::translate("kavconv", "%1の%2行目はUTF-8として読み、Shift-JISに変換しました: %3")
                .arg(QDir::toNativeSeparators(inputs[1]))
                .arg(c.line)
                .arg(Printable(c.text))
                .toUtf8()
                .constData());
    // Success still returns 0 when lines were re-encoded; those reports go to err only.
    return 0;
}

}  // namespace kavconv
