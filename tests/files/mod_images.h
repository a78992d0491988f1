// Choreography file images made byte by byte for the codec and the editor's
// commands, and the small trees they are compared with.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "files/modfile.h"
#include "tree_fixture.h"

inline const char kRoot[] = "\x91\x53\x90\x67";  // 全身

inline int32_t IntAt(const std::string& img, size_t off) {
    int32_t v;
    std::memcpy(&v, img.data() + off, 4);
    return v;
}

inline size_t RecordAt(size_t i) { return kModRecordsStart + kModRecordSize * i; }

struct Rec {
    std::string name;
    int32_t parent, child, next;
    std::string xname;
};

// A file image with the given records (count = records unless given). Record
// i holds distinct slots, home and speeds (0.01 * (i + 1) in every slot).
inline std::string MakeImage(const std::vector<Rec>& recs, std::optional<int32_t> count = std::nullopt) {
    std::string img(RecordAt(recs.size()), '\0');
    std::memcpy(img.data(), "zamoriko", 8);
    const int32_t n = count ? *count : int32_t(recs.size());
    std::memcpy(img.data() + kModHeaderSize, &n, 4);
    for (size_t i = 0; i < recs.size(); ++i) {
        char* r = img.data() + RecordAt(i);
        for (int s = 0; s < kSlotCount; ++s) {
            D3DXMATRIX m;
            D3DXMatrixRotationY(&m, 0.01f * float(s));
            const float off[3] = {float(i), float(s), 1.0f};
            const float speed = 0.01f * float(i + 1);
            std::memcpy(r + 80 * s, &m, 64);
            std::memcpy(r + 80 * s + 64, off, 12);
            std::memcpy(r + 80 * s + 76, &speed, 4);
        }
        const float home[3] = {float(i), 2, 3};
        std::memcpy(r + 16000, home, 12);
        std::memcpy(r + 16012, recs[i].name.data(), recs[i].name.size());
        std::memcpy(r + 16267, recs[i].xname.data(), recs[i].xname.size());
        const int32_t flags[3] = {recs[i].parent, recs[i].child, recs[i].next};
        std::memcpy(r + 16522, flags, 12);
    }
    return img;
}

// Root, then a chain of `depth - 1` parts below it, with the motion set's
// speeds the same in every record, as the editor writes them.
inline std::string ChainImage(int depth) {
    std::vector<Rec> recs{{kRoot, 0, depth > 1, 0, ""}};
    for (int i = 1; i < depth; ++i) recs.push_back({"c", 1, i < depth - 1, 0, ""});
    std::string img = MakeImage(recs);
    for (size_t i = 0; i + 1 < recs.size(); ++i)
        for (int s = 0; s < kSlotCount; ++s)
            std::memcpy(img.data() + RecordAt(i) + 80 * s + 76,
                        img.data() + RecordAt(recs.size() - 1) + 80 * s + 76, 4);
    return img;
}

// Root A(A1) B from the editor's own example, with meshes named, a placement,
// stored poses and speeds.
struct FourParts : FreshDocument {
    MOTIONOBJ *a, *a1, *b;
    FourParts() {
        a = AddChild(root(), "A");
        a1 = AddChild(a, "A1");
        b = AddChild(root(), "B");
        std::strcpy(a->XName, ".\\a.x");
        std::strcpy(b->XName, "..\\models\\b.x");
        a1->vHome = D3DXVECTOR3(1, 2, 3);
        D3DXMatrixRotationX(&a1->mSlotRot[42], 0.5f);
        a1->vSlotOffset[199] = D3DXVECTOR3(-1, 0, 9);
        for (int s = 0; s < kSlotCount; ++s) Cha.Speed[s] = 0.001f * float(s);
    }
};
