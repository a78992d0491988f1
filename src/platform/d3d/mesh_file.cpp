// Part mesh files by kind (see mesh_file.h).
#include "mesh_file.h"

#include <QDir>
#include <cstring>
#include <new>

#include "platform/os/file_io.h"
#include "platform/os/tr_text.h"
#include "platform/win/paths.h"
#include "xfile/gltf_reader.h"
#include "xfile/obj_reader.h"

namespace {

bool ReadX(const std::string&, const unsigned char* data, size_t size, XMeshData* out, std::string* why) {
    return ReadXFile(data, size, out, why);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool ReadObj(const std::string& path, const unsigned char* data, size_t size, XMeshData* out,
             std::string* why) {
    return ReadObjFile(data, size, ObjLibrariesIn(FolderOf(path)), out, why);
}

// A glTF file as one mesh: every mesh of its scene under its nodes'
// placements. Its texture names are "*N", the file's own images: the editor
// and kavtool load glTF meshes through gltf_mesh.h, which hands the images
// out; here, for readers that want only the mesh (the glTF export), such a
// name finds no file and the subset goes untextured.
bool ReadGltfMesh(const std::string& path, const unsigned char* data, size_t size, XMeshData* out,
                  std::string* why) {
    GltfScene scene;
    return ReadGltf(data, size, FolderOf(path), &scene, why) && FlattenGltfScene(scene, out, why);
}

// The kinds of part mesh. The first entry is also the kind of any name not
// listed.
// Another kind is one more line here: its extension, its name, the ceiling
// on its file, its reader and where its texture names start.
const MeshFileKind kKinds[] = {
    {".x", "X", kXMaxFileBytes, ReadX, false},
    {".obj", "OBJ", kXMaxFileBytes, ReadObj, true},
    {".glb", "glTF", kGltfMaxFileBytes, ReadGltfMesh, false},
    {".gltf", "glTF", kGltfMaxFileBytes, ReadGltfMesh, false},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

const MeshFileKind* Listed(const std::string& path) {
    for (const MeshFileKind& k : kKinds) {
        const size_t n = std::strlen(k.extension);
        if (path.size() <= n) continue;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i) same = Lower(path[path.size() - n + i]) == k.extension[i];
        if (same) return &k;
    }
    return nullptr;
}

}  // namespace

const MeshFileKind& MeshFileKindOf(const std::string& path) {
    const MeshFileKind* k = Listed(path);
    return k ? *k : kKinds[0];
}

bool IsKnownMeshFile(const std::string& path) { return Listed(path) != nullptr; }

bool IsNoMemoryReason(const std::string& why) {
    // The readers' own words, and their translation in each reader's context
    // (passed through a variable: the catalogue entries are the readers').
    static const char kReaders[] = "メモリが足りないため読み込めません";
    if (why == kReaders) return true;
    for (const char* context : {"XFileReader", "ObjReader", "GltfReader"})
        if (why == KavTr(context, kReaders)) return true;
    return false;
}

bool ReadMeshFile(const std::string& path, XMeshData* out, std::string* why, bool* noMemory,
                  const std::string& base) {
    if (noMemory) *noMemory = false;
    const MeshFileKind& kind = MeshFileKindOf(path);
    try {
        FileBytes bytes;
        const FileReadResult r = ReadRegularFile(path, kind.maxFileBytes, &bytes);
        if (!r) {
            *why = FileReadErrorText(r);
            if (noMemory) *noMemory = r.status == FileReadResult::NoMemory;
            return false;
        }
        if (!kind.read(path, bytes.data.get(), bytes.size, out, why)) {
            if (noMemory) *noMemory = IsNoMemoryReason(*why);
            return false;
        }
        if (!kind.texturesBesideFile || out->textures.empty()) return true;
        // Stored paths from the base to the textures beside the file.
        const std::string here = base.empty() ? QStringToLocal(QDir::currentPath()) : base;
        const std::string folder = FolderOf(path);
        for (std::string& name : out->textures) {
            std::string local = name;
            for (char& c : local)
                if (c == '\\') c = '/';
            std::string stored;
            if (StoredRelativePath(here.c_str(), (folder + "/" + local).c_str(), &stored)) name = stored;
        }
        return true;
    } catch (const std::bad_alloc&) {
        *out = XMeshData{};
        *why = KavTr("MeshFile", "メモリが足りないため読み込めません");
        if (noMemory) *noMemory = true;
        return false;
    }
}
