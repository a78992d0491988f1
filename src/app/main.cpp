// Kavelin, the choreography editor: `kavelin [file.mod]`.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <cstdio>

#include "platform/win/qt_prompter.h"
#include "platform/win/translations.h"
#include "shell.h"

namespace {

// Reads the command line before any window exists, so that --help, --version
// and mistakes are answered on the terminal, also where there is no display.
// Returns -1 to go on (with *file set, or empty), else the exit code.
int ReadCommandLine(int argc, char** argv, QByteArray* file) {
    QCoreApplication cli(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavelin"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.17"));
    InstallLanguage(EnglishChosen(LanguageSetting()));
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "kavelin", "Kavelin: 剛体パーツのキャラクターのキーポーズアニメーションを作るエディタ"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("kavelin", "この使い方を表示する。"));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file.mod"),
                                 QCoreApplication::translate("kavelin", "開く振り付けファイル（省略可）"),
                                 QStringLiteral("[file.mod]"));
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("kavelin 1.17\n");
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "%s\n\n%s",
                     qPrintable(QCoreApplication::translate("kavelin", "開けるファイルは一つだけです。")),
                     qPrintable(parser.helpText()));
        return 2;
    }
    if (!files.isEmpty()) *file = QFile::encodeName(files.first());
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QByteArray file;
    if (const int code = ReadCommandLine(argc, argv, &file); code >= 0) return code;

    QApplication app(argc, argv);
    // The language "表示" → "言語" chose, read once: the window is built in it.
    InstallLanguage(EnglishChosen(LanguageSetting()));
    // The window system's class of the main window (WM_CLASS on X11).
    QCoreApplication::setApplicationName(QStringLiteral("Generic Game SDK Window"));
    QtPrompter prompter;
    SetPrompter(&prompter);
    const int code = WinMain(file.isEmpty() ? nullptr : file.constData());
    SetPrompter(nullptr);
    return code;
}
