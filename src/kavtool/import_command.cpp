// kavtool import FIGURE.glb|FIGURE.gltf -o DIR/NAME.mod [--force]: a figure
// from a glTF scene, its meshes as text X files and its textures as PNG
// beside the .mod (see export/gltf_import.h). Stored names are relative to
// the current directory. Exit 0 when written, 1 when refused (nothing is
// written then; files already there are refused without --force), 2 for a
// wrong command line.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdio>
#include <cstring>

#include "command_table.h"
#include "common.h"
#include "export/gltf_import.h"

int KavtoolImportCommand(int argc, char** argv) {
    const char* in = nullptr;
    const char* out = nullptr;
    GltfImportOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Utf8(KavtoolHelp("import")).c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--force") == 0) {
            options.overwrite = true;
        } else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc && !out) {
            out = argv[++i];
        } else if (argv[i][0] != '-' && !in) {
            in = argv[i];
        } else {
            in = nullptr;
            break;
        }
    }
    if (!in || !out) {
        std::fputs(Utf8(KavtoolUsage("import")).c_str(), stderr);
        return 2;
    }
    options.startDir = QDir::currentPath();
    GltfImportReport report;
    QString why;
    const bool ok =
        ImportGltfFigure(QString::fromLocal8Bit(in), QString::fromLocal8Bit(out), options, &report, &why);
    for (const QString& n : report.notices) std::fprintf(stderr, "kavtool: %s\n", Utf8(n).c_str());
    if (!ok) {
        if (!report.existing.isEmpty())
            why += QCoreApplication::translate("kavtool", "\n(上書きするには --force を付けてください)");
        return Fail(QString::fromLocal8Bit(in) + QStringLiteral(": ") + why);
    }
    for (const QString& r : report.renamed)
        Fail(QCoreApplication::translate("kavtool", "パーツ名を変えました %1").arg(r));
    std::printf("%s: %d parts, %d files written\n", out, report.parts, int(report.written.size()));
    return 0;
}
