// A whole figure from a glTF scene: a choreography file (*.mod) whose parts
// are the scene's nodes, with a text X file per mesh and the textures as PNG
// beside it, so that both this editor and the Windows program open it.
//
// Which nodes: every node with a mesh, and the nodes between them and the
// scene's roots; the scene's roots hang under the root part "全身". Each part
// is named after its node (CP932; a character CP932 lacks becomes "_", an
// empty name "node", a name taken before gets "_2", "_3", ...). A part's
// initial placement is an offset only, so each node's rest transform is split:
// its world position becomes the part's offset from its parent part, and its
// world rotation and scale are baked into the part's vertices. The rest pose
// is also stored in slot 0. Skinned meshes come in rigid, as their vertices
// stand.
//
// Files: next to NAME.mod go NAME_NN_node.x (NN the part's number in the
// tree) and NAME_tex_N.png; mesh and texture names are stored relative to the
// start directory, as the editor stores them. Nothing is written unless all
// of it can be: every file is prepared in a temporary first, and only when
// all are ready are they renamed into place. Files already there are
// refused unless `overwrite` is set; a folder that does not exist is always
// refused.
#pragma once

#include <QString>
#include <QStringList>

struct GltfImportOptions {
    bool overwrite = false;
    // The folder stored mesh and texture names are relative to (file-system
    // encoding): the start directory.
    QString startDir;
};

struct GltfImportReport {
    int parts = 0;         // parts below the root
    QStringList renamed;   // "「old」 → 「new」", one per part renamed
    QStringList notices;   // what was read or made differently, in Japanese
    QStringList written;   // every file written, the .mod last
    QStringList existing;  // files that are there already (when refused for them)
};

// Reads `gltfPath` and writes `modPath` with its meshes and textures. False
// with *why (Japanese) on refusal; then nothing was written (and
// report->existing lists the files in the way when that was the reason).
bool ImportGltfFigure(const QString& gltfPath, const QString& modPath, const GltfImportOptions& options,
                      GltfImportReport* report, QString* why);
