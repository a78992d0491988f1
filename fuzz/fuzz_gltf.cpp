// The glTF reader on arbitrary bytes (.gltf text or .glb): never a crash,
// every refusal carries a reason, and what it gives is whole and within its
// ceilings. No folder is given, so no file outside the input is ever read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "xfile/gltf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GltfScene scene;
    std::string why;
    const bool ok = ReadGltf(data, size, std::string(), &scene, &why);
    if (!ok && (why.empty() || !scene.nodes.empty())) std::abort();
    if (scene.nodes.size() > kGltfMaxNodes) std::abort();
    size_t vertices = 0;
    for (size_t n = 0; n < scene.nodes.size(); ++n) {
        const GltfNode& node = scene.nodes[n];
        if (node.parent >= int(n)) std::abort();
        const XMeshData& x = node.mesh;
        vertices += x.vertices.size();
        for (uint32_t i : x.indices)
            if (i >= x.vertices.size()) std::abort();
        for (uint32_t a : x.attributes)
            if (a >= x.materials.size()) std::abort();
        for (const XMaterialData& m : x.materials)
            if (m.texture != kXNoTexture &&
                (m.texture >= x.textures.size() ||
                 GltfImageOfTextureName(x.textures[m.texture]) >= long(scene.images.size())))
                std::abort();
    }
    if (vertices > kGltfMaxVertices) std::abort();
    if (ok) {
        XMeshData flat;
        FlattenGltfScene(scene, &flat, &why);
    }
    return 0;
}
