// What kavtool's commands share: their entry points, error lines and the
// reading of a choreography with the reasons `kavtool mod check` gives.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "model/motion.h"
#include "render/mod_load.h"

// The commands that take options of their own; argv[0] is the command's word
// ("x", "render", "export", "mod" for mod pose).
int KavtoolXCommand(int argc, char** argv);  // x FILE.x [--json]
int KavtoolRenderCommand(int argc,
                         char** argv);  // render FILE.mod -o OUT ... (argv from the program's start)
int KavtoolExportCommand(int argc, char** argv);    // export FILE.mod -o OUT.glb ...
int KavtoolPoseCommand(int argc, char** argv);      // mod pose FILE.mod SLOT [--json]
int KavtoolMusicCommand(int argc, char** argv);     // music analyze SONG [--json]
int KavtoolFitBeatsCommand(int argc, char** argv);  // mod fit-beats FILE.mod --bpm B ... -o OUT.mod
int KavtoolImportCommand(int argc, char** argv);    // import FIGURE.glb -o DIR/NAME.mod [--force]

std::string Utf8(const QString& s);

// Prints "kavtool: MESSAGE" on standard error; returns 1, the exit code of a
// refused file.
int Fail(const QString& message);

// Prints the notice of meshes found by the trailing part of a Windows
// absolute path on standard error, a "kavtool: " line each; nothing when none.
void TellFoundByTrailingPart(const std::vector<QString>& found);

// Why `name` was refused (r.error is not None), as one line.
QString RefusalText(const QString& name, const ModLoadResult& r);

// Reads `path` into `doc` (after GameInit), without meshes. On failure prints
// the reason, sets *status and returns false.
bool LoadChoreography(const QString& path, _MOTIONDATA* doc, int* status);
