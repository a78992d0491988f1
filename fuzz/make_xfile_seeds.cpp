// Writes the seeds of fuzz_xfile that stand for faults once found in the
// X-file reader: run it with the seed folder as argument
// (make_xfile_seeds fuzz/seeds/fuzz_xfile). Each seed is a few kilobytes at
// most, most of them compressed.
#include <cstdio>
#include <string>

#include "xgen.h"

namespace {

bool Put(const std::string& dir, const char* name, const std::string& bytes) {
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string Material(size_t nameBytes) {
    return "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"" + std::string(nameBytes, 'n') +
           "\"; } }\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_xfile_seeds DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string head = "xof 0303txt 0032\n";
    const std::string tri = "3; 0;0;0;, 0;1;0;, 1;0;0;;";
    // Every reference used to copy the whole material, texture name and all.
    const XWriter shared = SharedMaterialFile(300, 30000);
    // Every fan triangle used to add its normal to all corners of the face.
    const XWriter face = OneFaceFile(200000, 3);
    std::string refs = head + "Material Big { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\nMesh { " + tri +
                       " 1; 3;0,1,2;; MeshMaterialList { 200; 1; 0;;\n";
    // A second name in a reference was passed over one character at a time.
    for (int i = 0; i < 200; ++i) refs += "{ Big " + std::string(500, 'b') + " }\n";
    refs += "} }\n";
    std::string frames = head;
    for (int i = 0; i < 20000; ++i) frames += "Frame { }\n";
    frames += "Mesh { " + tri + " 1; 3;0,1,2;; }\n";
    const bool ok =
        Put(dir, "shared-material-tzip.x", Compress(shared.Text())) &&
        Put(dir, "shared-material-bzip.x", Compress(shared.Binary())) &&
        Put(dir, "one-face-tzip.x", Compress(face.Text())) &&
        Put(dir, "one-face-bzip.x", Compress(face.Binary())) &&
        Put(dir, "reference-second-name-tzip.x", Compress(refs)) &&
        Put(dir, "empty-frames-tzip.x", Compress(frames)) &&
        Put(dir, "numbers-out-of-range.x",
            head +
                "Mesh { 3; 1e400;-1e400;1e39;, 1e-400;-1e-400;1e-40;, "
                "1e99999999999999999999;0.0000001e320;1;;"
                " 1; 3;0,1,2;; }\n") &&
        Put(dir, "vertices-ceiling.x", head + "Mesh { 2097153; 0;0;0;; }\n") &&
        Put(dir, "faces-ceiling.x", head + "Mesh { " + tri + " 1; 4194307;0,1,2;; }\n") &&
        Put(dir, "materials-ceiling.x",
            head + "Mesh { " + tri + " 1; 3;0,1,2;; MeshMaterialList { 65537; 1; 0;; } }\n") &&
        Put(dir, "texture-names-ceiling-tzip.x",
            Compress(head + Material(600000) + Material(600000) + "Mesh { " + tri + " 1; 3;0,1,2;; }\n"));
    if (!ok) {
        std::perror(dir.c_str());
        return 1;
    }
    return 0;
}
