// Figures whose files share names: three folders a, b and here under one
// root, each with fig.mod (the demo's parts all naming .\part.x), part.x of
// 1, 2 or 3 triangles textured with skin.png, a 2 x 2 image of a colour of
// its own; and here/two.stage with the dancers of a and b. A program started
// in "here" must still give each dancer its own folder's files.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstring>
#include <string>
#include <utility>

#include "files/modfile.h"
#include "model/motion.h"
#include "render/mod_load.h"

namespace figurefolders {

inline const char* const kNames[3] = {"a", "b", "here"};
inline const QRgb kColours[3] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};

// A text X file of `triangles` separate triangles, one material with the
// texture skin.png.
inline std::string TexturedX(int triangles) {
    std::string v, f, zeros, uv;
    for (int t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k)
            v += std::to_string(t + (k == 1)) + ".0;" + std::to_string(k == 2) + ".0;0.0;" +
                 (t == triangles - 1 && k == 2 ? ";\n" : ",\n");
        f += "3;" + std::to_string(3 * t) + "," + std::to_string(3 * t + 1) + "," +
             std::to_string(3 * t + 2) + (t == triangles - 1 ? ";;\n" : ";,\n");
        zeros += t == triangles - 1 ? "0;;\n" : "0,\n";
    }
    for (int i = 0; i < 3 * triangles; ++i) uv += i == 3 * triangles - 1 ? "0.5;0.5;;\n" : "0.5;0.5;,\n";
    const std::string n = std::to_string(3 * triangles);
    return "xof 0303txt 0032\nMesh {\n" + n + ";\n" + v + std::to_string(triangles) + ";\n" + f +
           "MeshMaterialList {\n1;\n" + std::to_string(triangles) + ";\n" + zeros +
           "Material {\n1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n"
           "TextureFilename { \"skin.png\"; }\n}\n}\nMeshTextureCoords {\n" +
           n + ";\n" + uv + "}\n}\n";
}

// Writes the folders under `root` (canonical) from the demo at `demoPath`;
// returns the stage's path, empty (and the test failed) when a file could not
// be written.
inline QString WriteFigureFolders(const QString& root, const QString& demoPath) {
    _MOTIONDATA doc{};
    GameInit(&doc);
    const ModLoadResult read = ReadModFile(demoPath, &doc);
    EXPECT_EQ(read.error, ModLoadError::None) << read.reason.toStdString();
    for (MOTIONOBJ* p = doc.pTop; p; p = NextInWalk(p, doc.pTop)) {
        std::memset(p->XName, 0, sizeof p->XName);
        std::strcpy(p->XName, ".\\part.x");
    }
    const std::string mod = ModEncode(&doc, doc.pTop);
    FreeTree(&doc, nullptr, nullptr);
    auto write = [](const QString& path, const std::string& bytes) {
        QFile f(path);
        const bool ok = f.open(QIODevice::WriteOnly) &&
                        f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
        EXPECT_TRUE(ok) << path.toStdString();
        return ok;
    };
    for (int i = 0; i < 3; ++i) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(kNames[i]);
        QImage skin(2, 2, QImage::Format_RGB32);
        skin.fill(kColours[i]);
        if (!QDir().mkpath(folder) || !skin.save(folder + QStringLiteral("/skin.png")) ||
            !write(folder + QStringLiteral("/part.x"), TexturedX(i + 1)) ||
            !write(folder + QStringLiteral("/fig.mod"), mod)) {
            ADD_FAILURE() << "cannot fill " << folder.toStdString();
            return {};
        }
    }
    const std::string text = "{\"format\": \"kavelin-stage\", \"version\": 1, \"dancers\": [{\"mod\": \"" +
                             (root + QStringLiteral("/a/fig.mod")).toStdString() + "\"}, {\"mod\": \"" +
                             (root + QStringLiteral("/b/fig.mod")).toStdString() + "\", \"x\": 2}]}";
    const QString stage = root + QStringLiteral("/here/two.stage");
    return write(stage, text) ? stage : QString();
}

}  // namespace figurefolders
