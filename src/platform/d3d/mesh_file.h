// Part mesh files of every kind the editor reads, chosen by the file name's
// extension (case-blind), each read into the same plain mesh data.
//
// One table names the kinds: its reader, its ceiling on the file's size and
// whether the texture names it gives are relative to the mesh's own folder.
// A name with an extension the table does not know goes to the X reader, as
// every part mesh did before there were other kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "xfile/xfile_reader.h"

// Reads the bytes of the file at `path` (file-system name; the reader may read
// files beside it, such as material libraries) into *out; false with *why.
using MeshFileReader = bool (*)(const std::string& path, const unsigned char* data, size_t size,
                                XMeshData* out, std::string* why);

struct MeshFileKind {
    const char* extension;  // lower case, with the dot
    const char* name;       // the kind as kavtool and messages name it
    uint64_t maxFileBytes;
    MeshFileReader read;
    bool texturesBesideFile;  // texture names are relative to the file's folder
};

// The kind of the file `path` by its extension: X for anything not known.
const MeshFileKind& MeshFileKindOf(const std::string& path);

// Whether the extension of `path` is one of the table's (X included).
bool IsKnownMeshFile(const std::string& path);

// Reads the part mesh file at `path` (file-system name) as its kind says:
// only a regular file within the kind's ceiling. Texture names come out as an
// X file's do, stored paths (CP932) relative to `base` (a folder's
// file-system name; empty: the current directory), so they load the same way
// whatever kind named them; a name that cannot be written so is left as the
// file wrote it (and then will not be found). False with *why; *noMemory
// (when given) tells a refusal for lack of memory.
bool ReadMeshFile(const std::string& path, XMeshData* out, std::string* why, bool* noMemory = nullptr,
                  const std::string& base = {});

// Whether a model reader's refusal says that memory ran out, in Japanese or
// in the user's language.
bool IsNoMemoryReason(const std::string& why);
