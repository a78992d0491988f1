// Every field of a new part is defined: parts are made in memory filled with
// a pattern no field may keep, then read field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "tree_fixture.h"

// While set, every allocation comes filled with 0xA5 (a float of -2.9e-16, a
// pointer nowhere), as fresh heap memory may be.
static bool gPoison = false;
void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (gPoison) std::memset(p, 0xA5, n);
    return p;
}
// Kept out of line: inlined where GCC sees only the call of operator new, the
// free inside would be taken for a mismatched pair.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

struct Poisoned {
    Poisoned() { gPoison = true; }
    ~Poisoned() { gPoison = false; }
};

using Bytes = std::vector<unsigned char>;

template <class T>
Bytes Of(const T& v, size_t count = 1) {
    Bytes b(sizeof v * count);
    for (size_t i = 0; i < count; ++i) std::memcpy(b.data() + i * sizeof v, &v, sizeof v);
    return b;
}

// One field of the record: where it lies and the bytes a new part holds
// there (none: left for the caller to fill).
struct Field {
    std::string name;
    size_t offset, size, align;
    Bytes want;
};

template <class M>
Field At(const char* name, const MOTIONOBJ& o, const M& member, Bytes want) {
    const size_t offset = size_t(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&o));
    return {name, offset, sizeof(M), alignof(M), std::move(want)};
}

// What a new part named `name` below `parent` holds, field by field in
// record order; `slots` false leaves the 200 slots to the file reader.
std::vector<Field> NewPart(const MOTIONOBJ& o, const char* name, const MOTIONOBJ* parent, bool slots) {
    const D3DXVECTOR3 zero(0, 0, 0);
    const D3DXQUATERNION still(0, 0, 0, 1);
    const MOTIONOBJ* none = nullptr;
    const void* nothing = nullptr;
    const DWORD noMaterials = 0;
    const float noRadius = 0.0f;
    const int32_t noRequest = 0;
    char text[kNameSize] = {};
    std::strncpy(text, name, kNameSize - 1);
    const char empty[kNameSize] = {};
    std::vector<Field> f = {
        At("mWorld", o, o.mWorld, Of(kIdentityMatrix)),
        At("mRot", o, o.mRot, Of(kIdentityMatrix)),
        At("vOffset", o, o.vOffset, Of(zero)),
        At("mSlotRot", o, o.mSlotRot, slots ? Of(kIdentityMatrix, kSlotCount) : Bytes{}),
        At("vSlotOffset", o, o.vSlotOffset, slots ? Of(zero, kSlotCount) : Bytes{}),
        At("vWorldPos", o, o.vWorldPos, Of(zero)),
        At("vHome", o, o.vHome, Of(zero)),
        At("qStart", o, o.qStart, Of(still)),
        At("qEnd", o, o.qEnd, Of(still)),
        At("qNow", o, o.qNow, Of(still)),
        At("mAnimStart", o, o.mAnimStart, Of(kIdentityMatrix)),
        At("mAnimEnd", o, o.mAnimEnd, Of(kIdentityMatrix)),
        At("vAnimStart", o, o.vAnimStart, Of(zero)),
        At("vAnimEnd", o, o.vAnimEnd, Of(zero)),
        At("vAnimNow", o, o.vAnimNow, Of(zero)),
    };
    auto mesh = [&](const char* n, const XFILE& x) {
        const std::string s = n;
        f.push_back(At((s + ".lpMesh").c_str(), o, x.lpMesh, Of(nothing)));
        f.push_back(At((s + ".dwNumMaterials").c_str(), o, x.dwNumMaterials, Of(noMaterials)));
        f.push_back(At((s + ".pMaterials").c_str(), o, x.pMaterials, Of(nothing)));
        f.push_back(At((s + ".pTextures").c_str(), o, x.pTextures, Of(nothing)));
    };
    mesh("Mesh", o.Mesh);
    mesh("EdgeMesh", o.EdgeMesh);
    f.push_back(At("BSphere.vCenter", o, o.BSphere.vCenter, Of(zero)));
    f.push_back(At("BSphere.fRadius", o, o.BSphere.fRadius, Of(noRadius)));
    mesh("Sphere", o.Sphere);
    f.push_back(At("BBox.vMax", o, o.BBox.vMax, Of(zero)));
    f.push_back(At("BBox.vMin", o, o.BBox.vMin, Of(zero)));
    f.push_back(At("Name", o, o.Name, Of(text)));
    f.push_back(At("XName", o, o.XName, Of(empty)));
    f.push_back(At("NextIsSibling", o, o.NextIsSibling, Of(noRequest)));
    f.push_back(At("pParent", o, o.pParent, Of(parent)));
    f.push_back(At("pChild", o, o.pChild, Of(none)));
    f.push_back(At("pNext", o, o.pNext, Of(none)));
    return f;
}

void ExpectDefined(const MOTIONOBJ& part, const std::vector<Field>& fields, const char* how) {
    const auto* base = reinterpret_cast<const unsigned char*>(&part);
    for (const Field& f : fields) {
        if (f.want.empty()) continue;
        ASSERT_EQ(f.want.size(), f.size) << f.name;
        EXPECT_EQ(std::memcmp(base + f.offset, f.want.data(), f.size), 0) << how << ": " << f.name;
    }
}

}  // namespace

// The table above names every byte of the record but the compiler's padding,
// so a field added to the record and not to the table fails here.
TEST(PartFields, TheCheckedFieldsCoverTheWholeRecord) {
    FreshDocument doc;
    std::vector<Field> fields = NewPart(*doc.root(), "", nullptr, true);
    std::sort(fields.begin(), fields.end(),
              [](const Field& a, const Field& b) { return a.offset < b.offset; });
    auto alignUp = [](size_t n, size_t a) { return (n + a - 1) / a * a; };
    size_t end = 0;
    for (const Field& f : fields) {
        EXPECT_EQ(f.offset, alignUp(end, f.align)) << "something unchecked lies before " << f.name;
        end = f.offset + f.size;
    }
    EXPECT_EQ(alignUp(end, alignof(MOTIONOBJ)), sizeof(MOTIONOBJ)) << "something unchecked lies at the end";
}

TEST(PartFields, EveryFieldOfANewPartIsDefinedWhateverTheMemoryHeld) {
    struct Case {
        const char* how;
        bool slots;
        // Makes the part under test in `doc`; gives its name and parent.
        std::function<MOTIONOBJ*(FreshDocument&, const char** name, MOTIONOBJ** parent)> make;
    };
    const Case cases[] = {
        {"the root", true,
         [](FreshDocument& d, const char** name, MOTIONOBJ** parent) {
             *name = "\x91\x53\x90\x67";  // 全身
             *parent = nullptr;
             return d.root();
         }},
        {"a first child", true,
         [](FreshDocument& d, const char** name, MOTIONOBJ** parent) {
             *name = "arm";
             *parent = d.root();
             OBJInit(d.root(), "arm");
             return d.root()->pChild;
         }},
        {"a next sibling", true,
         [](FreshDocument& d, const char** name, MOTIONOBJ** parent) {
             MOTIONOBJ* a = AddChild(d.root(), "a");
             *name = "b";
             *parent = d.root();
             a->NextIsSibling = 1;
             OBJInit(a, "b");
             a->NextIsSibling = 0;
             return a->pNext;
         }},
        {"a part for the file reader", false,
         [](FreshDocument& d, const char** name, MOTIONOBJ** parent) {
             *name = "";
             *parent = d.root();
             return OBJInitForLoad(d.root());
         }},
    };
    for (const Case& c : cases) {
        Poisoned poison;
        FreshDocument doc;
        const char* name = nullptr;
        MOTIONOBJ* parent = nullptr;
        MOTIONOBJ* part = c.make(doc, &name, &parent);
        ASSERT_NE(part, nullptr) << c.how;
        ExpectDefined(*part, NewPart(*part, name, parent, c.slots), c.how);
    }
}
