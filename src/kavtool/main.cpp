// kavtool: the choreography file and X files from the command line, for
// people who keep their work under version control or script it. Its
// sub-commands and their forms are tabled in command_table.cpp; the help and
// the usage of every mistake are made from that table.
//
// Exit 0 on success, 1 for a file that is refused, 2 for a wrong command line.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "command_table.h"
#include "common.h"
#include "files/modfile.h"
#include "json.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "platform/win/translations.h"

namespace {

// A vector as "(x y z)", or [x, y, z] in JSON.
std::string Vec(const D3DXVECTOR3& v, bool json) {
    if (json) return FloatsText(&v.x, 3, true);
    return "(" + FloatText(v.x, false) + " " + FloatText(v.y, false) + " " + FloatText(v.z, false) + ")";
}

std::string Mat(const D3DXMATRIX& m, bool json) { return FloatsText(&m._11, 16, json); }

bool IsRestSlot(const MOTIONOBJ* p, int n) {
    return D3DXMatrixIsIdentity(&p->mSlotRot[n]) && p->vSlotOffset[n] == D3DXVECTOR3(0, 0, 0);
}

void DumpText(const _MOTIONDATA& doc) {
    std::printf("parts: %lld\n", static_cast<long long>(CountParts(doc.pTop)));
    std::printf("speeds:\n");
    for (int i = 0; i < kSlotCount;) {
        int j = i;
        while (j + 1 < kSlotCount && std::memcmp(&doc.Speed[j + 1], &doc.Speed[i], sizeof(float)) == 0) ++j;
        if (i == j)
            std::printf("  slot %d: %s\n", i, FloatText(doc.Speed[i], false).c_str());
        else
            std::printf("  slots %d-%d: %s\n", i, j, FloatText(doc.Speed[i], false).c_str());
        i = j + 1;
    }
    std::printf("tree:\n");
    WalkWithDepth(doc.pTop, [](MOTIONOBJ* p, int64_t depth) {
        const std::string pad(size_t(2 + 2 * depth), ' ');
        std::printf("%s%s\n", pad.c_str(), NameText(p->Name, false).c_str());
        std::printf("%s  xfile: %s\n", pad.c_str(), p->XName[0] ? NameText(p->XName, false).c_str() : "-");
        std::printf("%s  home: %s\n", pad.c_str(), Vec(p->vHome, false).c_str());
        for (int n = 0; n < kSlotCount; ++n)
            if (!IsRestSlot(p, n))
                std::printf("%s  slot %d: rot %s offset %s\n", pad.c_str(), n,
                            Mat(p->mSlotRot[n], false).c_str(), Vec(p->vSlotOffset[n], false).c_str());
    });
}

void DumpJson(const _MOTIONDATA& doc) {
    std::string out = "{\"count\": " + std::to_string(CountParts(doc.pTop)) + ", \"speeds\": [";
    for (int i = 0; i < kSlotCount; ++i) out += (i ? ", " : "") + FloatText(doc.Speed[i], true);
    out += "], \"root\": ";
    // Walk order without recursion: close one object per level climbed.
    int64_t prev = -1;
    WalkWithDepth(doc.pTop, [&](MOTIONOBJ* p, int64_t d) {
        if (prev >= 0) {
            for (int64_t k = 0; k <= prev - d; ++k) out += "]}";
            if (d <= prev) out += ", ";
        }
        out += "{\"name\": " + NameText(p->Name, true);
        out += ", \"xname\": " + NameText(p->XName, true);
        out += ", \"home\": " + Vec(p->vHome, true) + ", \"slots\": {";
        bool first = true;
        for (int n = 0; n < kSlotCount; ++n) {
            if (IsRestSlot(p, n)) continue;
            out += (first ? "\"" : ", \"") + std::to_string(n) +
                   "\": {\"rot\": " + Mat(p->mSlotRot[n], true) +
                   ", \"offset\": " + Vec(p->vSlotOffset[n], true) + "}";
            first = false;
        }
        out += "}, \"children\": [";
        prev = d;
    });
    for (int64_t k = 0; k <= prev; ++k) out += "]}";
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// The usage of `command`'s forms (every form when null) on standard error.
int Usage(const char* command = nullptr) {
    std::fputs(Utf8(KavtoolUsage(command)).c_str(), stderr);
    return 2;
}

// `args` are the words after "mod", as given (not re-encoded).
int ModCommand(const std::vector<const char*>& args, bool json) {
    const std::string verb = args.empty() ? std::string() : args[0];
    _MOTIONDATA doc{};
    int status = 1;
    if (verb == "check" && args.size() == 2 && !json) {
        if (!LoadChoreography(QString::fromLocal8Bit(args[1]), &doc, &status)) return status;
        return 0;
    }
    if (verb == "dump" && args.size() == 2) {
        if (!LoadChoreography(QString::fromLocal8Bit(args[1]), &doc, &status)) return status;
        if (json)
            DumpJson(doc);
        else
            DumpText(doc);
        return 0;
    }
    if (verb == "resave" && args.size() == 3 && !json) {
        if (!LoadChoreography(QString::fromLocal8Bit(args[1]), &doc, &status)) return status;
        std::string why;
        const QString out = QString::fromLocal8Bit(args[2]);
        if (!WriteFileAtomically(QStringToLocal(out), ModEncode(&doc, doc.pTop), &why))
            return Fail(QCoreApplication::translate("kavtool", "%1: 保存できませんでした。%2")
                            .arg(out, QString::fromUtf8(why)));
        return 0;
    }
    return Usage("mod");
}

// The words of the command line that are not options, as the parser sees
// them but in their own bytes: a file name need not be valid in the locale.
// Every option kavtool knows is a flag without a value.
std::vector<const char*> Words(int argc, char** argv) {
    std::vector<const char*> words;
    bool onlyWords = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!onlyWords && std::strcmp(a, "--") == 0)
            onlyWords = true;
        else if (onlyWords || a[0] != '-' || a[1] == '\0')
            words.push_back(a);
    }
    return words;
}

int Run(int argc, char** argv) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate(
            "kavtool", "kavtool: 振り付けファイル（.mod）と X ファイルをコマンドラインで調べる道具") +
        QStringLiteral("\n\n") + KavtoolFormList() + QLatin1Char('\n') +
        QCoreApplication::translate("kavtool",
                                    "終了コード: 0 成功、1 読み込めないファイル、2 コマンドラインの誤り"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("kavtool", "この使い方を表示する。"));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption json(
        QStringLiteral("json"),
        QCoreApplication::translate("kavtool", "JSON で出力する（dump、x、music analyze）。"));
    parser.addOption(json);
    const QStringList commands = KavtoolCommands();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QCoreApplication::translate("kavtool", "上の一覧のサブコマンドと、その引数"),
                                 QStringLiteral("(%1) ...").arg(commands.join(QLatin1Char('|'))));
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "kavtool: %s\n", Utf8(parser.errorText()).c_str());
        return Usage();
    }
    if (parser.isSet(help)) {
        std::fputs(Utf8(parser.helpText()).c_str(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("kavtool %s\n", KAV_VERSION);
        return 0;
    }
    std::vector<const char*> words = Words(argc, argv);
    if (words.size() != size_t(parser.positionalArguments().size())) return Usage();
    const std::string command = words.empty() ? std::string() : words[0];
    if (!command.empty() && !commands.contains(QString::fromLocal8Bit(command.c_str()))) {
        // The word as typed, without what could steer a terminal.
        QString word = QString::fromLocal8Bit(command.c_str());
        for (QChar& c : word)
            if (c.category() == QChar::Other_Control) c = QLatin1Char('?');
        std::fputs(
            Utf8(QCoreApplication::translate("kavtool", "kavtool: %1 というサブコマンドはありません。\n")
                     .arg(word))
                .c_str(),
            stderr);
        return Usage();
    }
    if (command == "mod")
        return ModCommand(std::vector<const char*>(words.begin() + 1, words.end()), parser.isSet(json));
    if (command == "x") {
        std::vector<char*> xargs;
        for (const char* w : words) xargs.push_back(const_cast<char*>(w));
        static char jsonFlag[] = "--json";
        if (parser.isSet(json)) xargs.push_back(jsonFlag);
        return KavtoolXCommand(int(xargs.size()), xargs.data());
    }
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    const KavtoolForm* runner = KavtoolRunner(argc, argv);
    // render draws, so it makes an application of its own (Qt Gui).
    if (runner && runner->wholeCommandLine) return runner->run(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavtool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KAV_VERSION));
    // The command line follows the locale alone (not the editor's setting), so
    // a script gets the same words on every account.
    InstallLanguage(SystemIsEnglish());
    try {
        if (runner) return runner->run(argc - 1, argv + 1);
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail(QCoreApplication::translate("kavtool", "メモリが足りないため続けられません。"));
    }
}
