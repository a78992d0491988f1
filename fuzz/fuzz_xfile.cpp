// The X-file reader on arbitrary bytes: never a crash, every refusal carries
// a reason, and what it gives is whole and within its ceilings.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "xfile/xfile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XMeshData x;
    std::string why;
    if (!ReadXFile(data, size, &x, &why) && why.empty()) std::abort();
    if (!why.empty() && !x.vertices.empty()) std::abort();
    if (x.vertices.size() > kXMaxVertices || x.attributes.size() > kXMaxFaces ||
        x.materials.size() > kXMaxMaterials)
        std::abort();
    for (uint32_t i : x.indices)
        if (i >= x.vertices.size()) std::abort();
    for (uint32_t a : x.attributes)
        if (a >= x.materials.size()) std::abort();
    size_t names = 0;
    for (const std::string& t : x.textures) names += t.size();
    if (names > kXMaxTextureNameBytes) std::abort();
    for (const XMaterialData& m : x.materials)
        if (m.texture != kXNoTexture && m.texture >= x.textures.size()) std::abort();
    return 0;
}
