// Start directory, current directory and the file names chosen in dialogs.
//
// CurrentPath and FileName hold names in the file system's own encoding
// (UTF-8 here); they are never stored in a choreography file. Paths stored in
// files (XName) are CP932 with backslashes and go through ResolveStoredPath.
#pragma once

#include <QString>
#include <string>

constexpr int kPathSize = 256;

extern char CurrentPath[kPathSize];  // the start directory
extern char FileName[255];           // chosen file, without its folder, lower-cased
extern char FullFileName[255];       // chosen file, absolute

// Records the process's current directory as the start directory.
void RememberStartDirectory();
bool SetCurrentDirectoryA(const char* path);
// Lower-cases ASCII letters in place (names are compared case-blind).
void CharLowerA(char* s);

// A path taken apart: absolute, its last component and its absolute folder.
struct PathParts {
    QString absolute, name, folder;
};
PathParts SplitPath(const QString& path);

// File-system name of a local 8-bit string, and back.
QString LocalToQString(const char* name);
std::string QStringToLocal(const QString& name);

// The file system path for a path stored in a file: CP932 converted, both
// backslash and slash taken as separators, relative paths against the current
// directory (or against `base`, an absolute folder, when given), and, when the
// exact name does not exist, each component matched without regard to letter
// case. Returns the converted path even when nothing exists there (the caller
// then reports it as missing).
QString ResolveStoredPath(const char* storedSjis, const QString& base = {});

// Whether `path` (a stored path, either separator) is absolute on Windows: a
// drive letter ("C:\..." or "C:/...") or a share ("\\server\share\...").
bool IsWindowsAbsolutePath(const QString& path);

struct StoredPathLookup {
    QString path;                 // as ResolveStoredPath gives it, or the file found elsewhere
    bool byTrailingPart = false;  // a Windows absolute path found by its trailing part
    bool besideFile = false;      // a relative path found under `fileFolder`, not the current directory
};
// ResolveStoredPath, and for a path that names nothing there, a look beside
// the choreography file too (`fileFolder`, absolute; empty when not known):
// a relative path is then taken under `fileFolder`; a Windows absolute path
// by the longest trailing part of it that is a file under the current
// directory, or else under `fileFolder`: for C:\a\b\arm.x first a\b\arm.x,
// then b\arm.x, then arm.x. Each is matched case-blind like any stored path;
// the path found elsewhere is absolute. The current directory always comes
// first: the paths files store lead from it. A non-empty `base` (absolute)
// stands for the current directory throughout.
StoredPathLookup LookUpStoredPath(const char* storedSjis, const QString& fileFolder = {},
                                  const QString& base = {});
// One line of the notice of files found elsewhere: "stored → found".
QString FoundByTrailingPartLine(const char* storedSjis, const QString& found);

// The path from directory `fromDir` to file `toFile` (both file-system
// encoding) as choreography files store it: CP932, backslashes, ".\" for a
// file at or below the directory, one "..\" per level climbed otherwise.
// Symbolic links are resolved first where the folders exist. False when it
// has no CP932 form or does not fit a 255-byte field.
bool StoredRelativePath(const char* fromDir, const char* toFile, std::string* out);

// Whether anything (file, folder, ...) is at `path`.
bool PathExists(const QString& path);
// `path` absolute, with symbolic links, "." and ".." resolved; empty when
// nothing is there.
QString CanonicalPath(const QString& path);
