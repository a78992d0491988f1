// What kavtool's commands share: their entry points, error lines and the
// reading of a choreography with the reasons `kavtool mod check` gives.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "files/companion.h"
#include "model/motion.h"
#include "render/mod_load.h"

// The commands that take options of their own; argv[0] is the command's word
// ("x", "render", "export", "mod" for mod pose).
int KavtoolXCommand(int argc, char** argv);  // x FILE.x [--json]
int KavtoolRenderCommand(int argc,
                         char** argv);  // render FILE.mod -o OUT ... (argv from the program's start)
int KavtoolExportCommand(int argc, char** argv);    // export FILE.mod -o OUT.glb ...
int KavtoolPoseCommand(int argc, char** argv);      // mod pose FILE.mod SLOT [--json]
int KavtoolPoseStepCommand(int argc, char** argv);  // mod pose FILE.mod --from A --step K ...
int KavtoolEaseCommand(int argc, char** argv);      // mod ease FILE.mod --slots A-B --curve C -o OUT.mod
int KavtoolMusicCommand(int argc, char** argv);     // music analyze SONG [--json]
int KavtoolFitBeatsCommand(int argc, char** argv);  // mod fit-beats FILE.mod --bpm B ... -o OUT.mod
int KavtoolDraftCommand(int argc, char** argv);     // mod draft FILE.mod --library A-B ... -o OUT.mod
int KavtoolImportCommand(int argc, char** argv);    // import FIGURE.glb -o DIR/NAME.mod [--force]
int KavtoolWebPageCommand(int argc, char** argv);   // export-html FILE.mod -o DANCE.html ...
int KavtoolStageCommand(int argc, char** argv);
int KavtoolCameraAutoCommand(int argc, char** argv);  // camera-auto FILE.mod -o OUT.mod (whole argv)     //
                                                      // stage check STAGE | stage pose STAGE --step K

std::string Utf8(const QString& s);

// Prints "kavtool: MESSAGE" on standard error; returns 1, the exit code of a
// refused file.
int Fail(const QString& message);

// Prints the notices of meshes found by the trailing part of a Windows
// absolute path and of those found beside the file on standard error, a
// "kavtool: " line each; nothing when none.
void TellFoundElsewhere(const std::vector<QString>& byTrailingPart, const std::vector<QString>& besideFile);

// Why `name` was refused (r.error is not None), as one line.
QString RefusalText(const QString& name, const ModLoadResult& r);

// Reads `path` into `doc` (after GameInit), without meshes. On failure prints
// the reason, sets *status and returns false.
bool LoadChoreography(const QString& path, _MOTIONDATA* doc, int* status);

// The file's bytes, whole, in *image (trailing bytes kept), checked as the
// editor reads them and decoded into *doc (after GameInit); *count parts. On
// failure prints the reason and returns false.
bool ReadModImage(const QString& path, std::string* image, _MOTIONDATA* doc, int32_t* count);

// The companion file beside the choreography `modPath`: none (*out empty)
// when there is no such file. A companion that cannot be read, or whose
// timing curves could not all be read, is refused: every reason is printed,
// *status set to 1, and false returned, since the dance would not play as
// the file means.
bool ReadCompanionBeside(const QString& modPath, std::optional<Companion>* out, int* status);

// Writes the choreography's bytes to `out` and the companion `c` beside it
// (its check of the choreography made from `image`), both in full before
// either replaces its old file. On failure prints the reason and returns false.
bool WriteModWithCompanion(const QString& out, const std::string& image, Companion c);
// The timing curves of `modPath`'s companion into SegmentCurves, every other
// segment linear (all of them without a companion), and its camera track
// into *track when asked for (empty without one). Refusals as above.
// The song path of a companion read beside `fromFolder`, as it is stored
// beside `toFolder`: relative to it for a song in it or below, else absolute.
std::string MovedSongPath(const std::string& stored, const QString& fromFolder, const QString& toFolder);

bool LoadSegmentCurves(const QString& modPath, int* status, CameraTrack* track = nullptr);

// Every part's world matrix and position (after Trans and Gousei): the
// "parts" member of a JSON object, or the lines of the text form.
std::string WorldMatricesText(_MOTIONDATA* doc, bool json);
