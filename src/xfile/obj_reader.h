// Reader of Wavefront OBJ files with their MTL material libraries, into the
// same plain mesh data as X files (xfile_reader.h).
//
// The text is parsed by tinyobjloader; this reader bounds what it is handed
// and turns its result into one mesh: every object and group merged, one
// subset per material the faces use (in the order of first use; faces without
// a known material get a plain grey one), polygons as fans. A vertex is one
// distinct (position, texture coordinate, normal) triple of the file; corners
// without a normal get smooth normals from the faces around their position.
//
// OBJ is right-handed and its texture rows run bottom up; the mesh is
// left-handed with rows top down like an X file's: z is mirrored, the winding
// reversed and v becomes 1 - v, so a model looks as it does in the program
// that wrote it.
//
// Materials: Kd (with d as alpha) is the diffuse colour, Ka ambient, Ks
// specular, Ke emissive, Ns the power; map_Kd names the texture, relative to
// the OBJ's folder. A material library or texture named outside that folder
// (an absolute path, a drive, a "..") refuses the file; a library that is
// missing leaves the faces grey.
//
// Bounds: the X reader's ceilings on the file, vertices, triangles, subsets
// and texture names hold here too, and are checked on a count of the lines
// before tinyobjloader sees the text, so that it never holds more than they
// allow. Tags, lines, points and skin weights are not read at all. Running out
// of memory is a refusal like any other; every refusal comes with a reason
// in the user's language (UTF-8, see platform/os/tr_text.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "xfile_reader.h"

// Material libraries of one OBJ together, in bytes, and the materials they
// may define. A library of a few kilobytes is usual.
constexpr size_t kObjMaxMtlBytes = size_t(4) << 20;
constexpr uint32_t kObjMaxMtlMaterials = kXMaxMaterials;
// Corners of one polygon (tinyobjloader counts them in a byte).
constexpr uint32_t kObjMaxPolygonCorners = 255;

// How a material library named by the file is found.
enum class ObjLibrary { Found, Missing, Refused };
// Looks up the library `name` (as the file writes it; already checked to stay
// in the folder): Found with its bytes in *bytes, Missing, or Refused with the
// reason in *why (the whole file is then refused).
using ObjLibrarySource =
    std::function<ObjLibrary(const std::string& name, std::string* bytes, std::string* why)>;

// Whether a name written in an OBJ or MTL file stays in the file's folder:
// relative, without a drive and without a ".." component (either separator).
bool ObjNameStaysInFolder(const std::string& name);

// The libraries of an OBJ file in `folder` (a file-system name): only regular
// files of at most kObjMaxMtlBytes, backslashes taken as separators.
ObjLibrarySource ObjLibrariesIn(const std::string& folder);

// Reads an OBJ file's bytes; `libraries` (may be empty: no materials) gives the
// libraries it names. Texture names in out->textures are as written in the
// library, relative to the OBJ's folder. out->format is "OBJ".
bool ReadObjFile(const unsigned char* data, size_t size, const ObjLibrarySource& libraries, XMeshData* out,
                 std::string* why);
