// A glTF file (.gltf, .glb) as one part mesh: every mesh of its scene under
// its nodes' placements (xfile/gltf_reader.h), built like an X file's mesh.
//
// Textures: the file's images are often inside it, so they are not looked up
// by name on disk. Each material's texture name is "*N" (GltfTextureName),
// and the load hands out the decoded images by N beside the mesh; whoever
// makes the textures takes "*N" from there (MeshImages::Find), every other
// name from disk as before.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "d3dx_mesh.h"

// The decoded images of a glTF load, by their index in the file; a null
// image where one could not be decoded (or is used by no material).
struct MeshImages {
    std::vector<QImage> images;
    // The image a texture name stands for, or null when the name is no "*N"
    // of this load (then it is a file name).
    const QImage* Find(const char* textureName) const;
};

// Loads the glTF file at `filename` (file-system encoding) like
// D3DXLoadMeshFromXA: one subset per primitive, with its material. *images
// (when given) receives the images the materials use; *facts and *notices
// (when given) what kavtool tells about the file. E_OUTOFMEMORY when memory
// ran out, with nothing left allocated.
HRESULT LoadMeshFromGltfA(const char* filename, DWORD options, ID3DXBuffer** materials, DWORD* numMaterials,
                          ID3DXMesh** mesh, std::string* why, MeshImages* images = nullptr,
                          XLoadFacts* facts = nullptr, std::vector<std::string>* notices = nullptr);
