// "glTFから人形を作成…" (see import_menu.h).
#include "import_menu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "export/gltf_import.h"
#include "panels/shared_commands.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"

void ImportGltfFigureCommand() {
    const QString caption = QCoreApplication::translate("ImportMenu", "glTFから人形を作成");
    FileQuestion q;
    q.title = caption;
    q.filters = {QCoreApplication::translate("ImportMenu", "glTFファイル (*.glb *.gltf)"),
                 QCoreApplication::translate("ImportMenu", "全てのファイル (*)")};
    q.startDir = LocalToQString(CurrentPath);
    const FileAnswer gltf = CurrentPrompter()->AskFile(q);
    if (!gltf.accepted || gltf.path.isEmpty()) return;

    FileQuestion out;
    out.title = QCoreApplication::translate("ImportMenu", "作成する人形の保存先");
    out.filters = {QStringLiteral("*.mod (*.mod)")};
    out.startDir = q.startDir;
    out.save = true;
    // The suggested .mod takes the glTF's name without its last suffix but sits in the start
    // directory, not beside the glTF: "/a/robot.v2.glb" with start directory "/w" proposes
    // "/w/robot.v2.mod".
    out.startFile =
        QDir(q.startDir).filePath(QFileInfo(gltf.path).completeBaseName() + QStringLiteral(".mod"));
    const FileAnswer mod = CurrentPrompter()->AskFile(out);
    if (!mod.accepted || mod.path.isEmpty()) return;
    QString modPath = mod.path;
    // Only a name typed with no suffix at all gets ".mod" added; a name with another suffix is
    // kept as typed.
    if (QFileInfo(modPath).suffix().isEmpty()) modPath += QStringLiteral(".mod");

    // Mesh and texture names are stored from the start directory, as for
    // parts added by hand.
    GltfImportOptions options;
    options.startDir = LocalToQString(CurrentPath);
    GltfImportReport report;
    QString why;
    bool ok = ImportGltfFigure(gltf.path, modPath, options, &report, &why);
    // A first try that fails while listing files in report.existing leads to a question; Yes
    // repeats the import with overwrite set, and any other answer ends the command.
    if (!ok && !report.existing.isEmpty()) {
        if (MessageBoxA(QCoreApplication::translate("ImportMenu",
                                                    "次のファイルはすでにあります。上書きしますか？\n%1")
                            .arg(report.existing.join(QLatin1Char('\n'))),
                        caption, MB_YESNO) != IDYES)
            return;
        options.overwrite = true;
        ok = ImportGltfFigure(gltf.path, modPath, options, &report, &why);
    }
    // A failure from either try is shown with the glTF path and the reason the import gave.
    if (!ok) {
        MessageBoxA(
            QCoreApplication::translate("ImportMenu", "人形を作成できません\n%1\n%2").arg(gltf.path, why),
            caption, MB_OK);
        return;
    }
    // Renamed parts and notices share one message, shown only when one of them has something to
    // say, before the new file opens.
    QStringList told;
    if (!report.renamed.isEmpty())
        told << QCoreApplication::translate("ImportMenu", "パーツ名を変更しました:\n%1")
                    .arg(report.renamed.join(QLatin1Char('\n')));
    told << report.notices;
    if (!told.isEmpty()) MessageBoxA(told.join(QStringLiteral("\n\n")), caption, MB_OK);
    OpenPathCommand(modPath);
}
