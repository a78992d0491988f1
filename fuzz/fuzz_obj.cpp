// The OBJ reader on arbitrary bytes: never a crash, every refusal carries a
// reason, and what it gives is whole and within its ceilings. The bytes up to
// a line "#mtl" are the OBJ file; the rest is every material library it names.
// tinyobjloader's parser is compiled in here so that the fuzzer sees into it.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "xfile/obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.find("\n#mtl\n");
    const std::string obj = cut == std::string::npos ? all : all.substr(0, cut + 1);
    const std::string mtl = cut == std::string::npos ? std::string() : all.substr(cut + 6);
    const ObjLibrarySource libraries = [&](const std::string&, std::string* bytes, std::string*) {
        *bytes = mtl;
        return ObjLibrary::Found;
    };
    XMeshData x;
    std::string why;
    if (!ReadObjFile(reinterpret_cast<const unsigned char*>(obj.data()), obj.size(), libraries, &x, &why) &&
        why.empty())
        std::abort();
    if (!why.empty() && !x.vertices.empty()) std::abort();
    if (x.vertices.size() > kXMaxVertices || x.attributes.size() > kXMaxFaces ||
        x.materials.size() > kXMaxMaterials || x.indices.size() != x.attributes.size() * 3)
        std::abort();
    for (uint32_t i : x.indices)
        if (i >= x.vertices.size()) std::abort();
    for (size_t i = 0; i < x.attributes.size(); ++i)
        if (x.attributes[i] >= x.materials.size() || (i && x.attributes[i] < x.attributes[i - 1]))
            std::abort();
    size_t names = 0;
    for (const std::string& t : x.textures) {
        names += t.size();
        if (!ObjNameStaysInFolder(t)) std::abort();
    }
    if (names > kXMaxTextureNameBytes) std::abort();
    for (const XMaterialData& m : x.materials)
        if (m.texture != kXNoTexture && m.texture >= x.textures.size()) std::abort();
    return 0;
}
