// Loading a choreography file: read from the file system header first,
// decoded (files/modfile.h), made the open document and, for everything that
// draws it, every part's meshes. The one way every program opens a
// choreography; the editor adds its messages and the panels' refill
// (panels/file_commands.h).
#pragma once

#include <functional>
#include <vector>

#include "files/modfile.h"
#include "model/motion.h"
#include "platform/win/paths.h"

// Why a file was not taken.
enum class ModLoadError { None, CannotOpen, WrongHeader, Damaged, NoMemory };

struct ModLoadResult {
    ModLoadError error = ModLoadError::None;
    QString reason;                   // Japanese: why the file was refused
    std::vector<QString> missing;     // X files that were not found (stored form, converted)
    std::vector<QString> unreadable;  // "path（reason）" for X files that exist but cannot be read
    // "stored → found" for X files named by a Windows absolute path and found
    // by its trailing part, once per stored path
    std::vector<QString> foundByTrailingPart;
    // "stored → found" for X files named by a relative path that were not
    // under the start directory but beside the file, once per stored path
    std::vector<QString> foundBesideFile;
};

// The notice of the X files found by their trailing part: a heading, then
// `found` line by line; empty when there are none.
QString FoundByTrailingPartNotice(const std::vector<QString>& found);
// The same for the X files found beside the file.
QString FoundBesideFileNotice(const std::vector<QString>& found);

// Told before each part's meshes are loaded: `done` parts of `total` are finished.
typedef std::function<void(int done, int total, const MOTIONOBJ* part)> ModLoadProgress;

// Reads the choreography file at `path` (a regular file; the header first, so
// that a count the file cannot hold or one over kModMaxParts is refused
// before the body is read, and the body in pieces, never held whole) and
// makes it the tree of `data` (ModCommit: the root stays and keeps its pose,
// the old parts go with their meshes). A file that is refused, or that needs
// more memory than there is, changes nothing. Loads no meshes.
ModLoadResult ReadModFile(const QString& path, _MOTIONDATA* data);
// ReadModFile, then every part's meshes as the editor shows them
// (LoadPartMeshes: XName relative to the start directory CurrentPath, else
// beside the file in `modFolder`, parts naming one file sharing one read of
// it; Windows absolute paths also by their trailing part), listing the files
// that are missing, those that cannot be read and those found elsewhere. The
// parts' XName stay as the file has them. `progress` (may be empty) is told
// of each part. `modFolder` is the document's folder (absolute; empty: the
// folder of `path`). A non-empty `base` (absolute) takes the start
// directory's place for meshes and textures, and the current directory is
// left alone: a figure that is not the open document.
ModLoadResult LoadModWithMeshes(const QString& path, _MOTIONDATA* data, const ModLoadProgress& progress = {},
                                const QString& modFolder = {}, const QString& base = {});
