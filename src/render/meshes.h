// Part meshes: loading, drawing and releasing a part's X file, its bounding
// volumes and its marker sphere.
//
// A part holds three mesh records: Mesh (drawn), EdgeMesh (a copy of the
// same mesh, made into the outline hull by CreateShadow) and Sphere (the
// marker at its origin). Whether a record holds a mesh is always tested on
// lpMesh. A file is read and parsed once for both records; running out of
// memory anywhere refuses the file like any bad one.
#pragma once

#include <memory>
#include <unordered_map>

#include "model/motion.h"
#include "platform/d3d/d3dx_mesh.h"
#include "platform/win/paths.h"

// Loads the X file at `path` (file-system encoding) into an empty record (a
// .gltf or .glb goes to the glTF loader, its images to the textures named
// after them):
// every material's ambient colour becomes its diffuse colour, and each
// texture it names is looked up relative to `folder` (absolute; empty: the
// current directory; a texture that cannot be loaded leaves a null entry).
// Returns the loader's code; on failure the record stays empty and *why (when
// given) says why.
HRESULT LoadMesh(XFILE* x, const char* path, QString* why = nullptr, const QString& folder = {});
// Fills the empty record `to` with a copy of `from`'s mesh and materials;
// the textures are shared (one more reference each). E_OUTOFMEMORY leaves
// `to` empty.
HRESULT CopyMesh(const XFILE& from, XFILE* to);
// Frees materials, textures and the mesh; an empty record is left alone.
void ReleaseMesh(XFILE* x);
// Every subset with its material and texture, in order.
void DrawMesh(XFILE* x);

// Gives the part the X file chosen in FullFileName: both loads, the stored
// relative path in XName, bounding volumes, marker and outline hull. A file
// that cannot be read leaves the part without a mesh (XName empty) and tells
// the user which file and why; a path that cannot be stored in a choreography
// file changes nothing and says so (false).
bool XFileLoad(MOTIONOBJ* part);

// What a part shows of its X file: both mesh records, the marker, the bounds
// and XName. Held apart from any part, it owns its meshes.
struct HeldMeshes {
    XFILE mesh{}, edge{}, marker{};
    BSPHERE sphere{};
    BBOX box{};
    PartField xname{};
};
// Exchanges the part's meshes with `held` (to take a change of X file back).
void SwapPartMeshes(MOTIONOBJ* part, HeldMeshes* held);
// Frees held meshes.
void ReleasePartMeshes(HeldMeshes* held);
// Bounding sphere and box of Mesh (one pass over one lock) and a new marker
// sphere of radius 0.1 with its material.
HRESULT InitBBox(IDirect3DDevice9* device, MOTIONOBJ* part);

// The meshes read during one choreography load, by file, so that parts naming
// the same file share one read and parse (refusals included). Whoever runs
// the load keeps one for its length and clears it at the end.
class PartMeshCache {
public:
    PartMeshCache();
    PartMeshCache(const PartMeshCache&) = delete;
    PartMeshCache& operator=(const PartMeshCache&) = delete;
    ~PartMeshCache();
    // Frees every mesh held.
    void Clear();

    struct Entry;
    // The load of the file at `path` (its canonical form; `local` in the
    // file system's encoding, textures from `folder`), read on first use.
    Entry* Get(const QString& path, const char* local, const QString& folder = {});

private:
    std::unordered_map<QString, std::unique_ptr<Entry>> entries_;
};

enum MeshResult { MeshLoaded, MeshMissing, MeshUnreadable };

// A part's meshes as a choreography load gives them: the part's XName
// relative to the start directory, released and loaded into both records,
// bounds, marker and hull. An empty XName only releases. A missing file gives
// MeshMissing, a file that cannot be read (not a regular file, refused by the
// reader, too big for memory) MeshUnreadable with the reason in *why; either
// way the part is left without a mesh. With a cache, a file read before in
// the same load is not read again. An XName not found from the start
// directory is also looked for beside the choreography file, in `modFolder`
// (absolute; empty when not known), and a Windows absolute path by its
// trailing part (LookUpStoredPath); *found (when given) says where it led.
// A non-empty `base` (absolute) takes the start directory's place for the
// mesh and its textures, and the current directory is left alone.
MeshResult LoadPartMeshes(MOTIONOBJ* part, QString* why, PartMeshCache* cache = nullptr,
                          const QString& modFolder = {}, StoredPathLookup* found = nullptr,
                          const QString& base = {});
// Frees all three mesh records of a part (before the part itself is freed).
void ReleasePartMeshes(MOTIONOBJ* part);
