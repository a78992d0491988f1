// The document of the editor: the part tree (MOTIONOBJ) and the motion set
// (_MOTIONDATA) that owns it, the pose composition over the tree and the pose
// slot operations.
//
// Every walk over the tree takes (part, parent), is called with the root as
// both, handles the part, then its first child (with the part as parent), then
// its next sibling (with the same parent). No walk recurses: WalkTree climbs
// back through the parent links, so a tree may be as deep as memory allows.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/math/d3dx_math.h"
#include "xfile/xfile_types.h"

constexpr int kSlotCount = 200;
constexpr int kNameSize = 255;

struct MOTIONOBJ {
    D3DXMATRIX mWorld;
    D3DXMATRIX mRot;
    D3DXVECTOR3 vOffset;
    D3DXMATRIX mSlotRot[kSlotCount];
    D3DXVECTOR3 vSlotOffset[kSlotCount];
    D3DXVECTOR3 vWorldPos;
    D3DXVECTOR3 vHome;
    D3DXQUATERNION qStart;
    D3DXQUATERNION qEnd;
    D3DXQUATERNION qNow;
    D3DXMATRIX mAnimStart;
    D3DXMATRIX mAnimEnd;
    D3DXVECTOR3 vAnimStart;
    D3DXVECTOR3 vAnimEnd;
    D3DXVECTOR3 vAnimNow;
    XFILE Mesh;
    XFILE EdgeMesh;
    BSPHERE BSphere;
    XFILE Sphere;
    BBOX BBox;
    char Name[kNameSize];   // CP932, zero-terminated
    char XName[kNameSize];  // CP932, zero-terminated; empty = no mesh
    int32_t NextIsSibling;
    MOTIONOBJ* pParent;
    MOTIONOBJ* pChild;
    MOTIONOBJ* pNext;

    // Deliberately empty: GameInit and OBJInit initialise every part.
    MOTIONOBJ() {}
};

struct _MOTIONDATA {
    MOTIONOBJ* pTop;
    int32_t PlayNo;
    int32_t StartReq;
    int32_t Playing;
    int32_t StartNo;
    int32_t EndNo;
    uint8_t Loop;
    float AnimeFrame;
    float Speed[kSlotCount];
};

extern _MOTIONDATA Cha;
extern MOTIONOBJ* pGet;
extern int32_t No;
// Whether slot n holds a pose: stored in this session (DataSave) or, in a
// loaded file, different from the never-stored pose. Not kept in files.
extern bool SlotStored[kSlotCount];
extern float AnimeFramePlus;

// Creates the root "全身" and the initial playback state.
void GameInit(_MOTIONDATA* data);
// Appends a new part to `at` as its first child, or as its next sibling when
// at->NextIsSibling is 1. `name` is CP932, at most 254 bytes are kept.
void OBJInit(MOTIONOBJ* at, const char* name);
// OBJInit with an empty name for the file reader, which overwrites all 200
// slots at once: they are left unset here (writing them twice made loading
// twice as slow). Returns the new part.
MOTIONOBJ* OBJInitForLoad(MOTIONOBJ* at);

// Called on every part just before it is freed, to free its meshes.
typedef void (*PartRelease)(MOTIONOBJ* part, void* context);

// Frees `part` and its whole subtree without recursion, children before their
// parents; `release` (may be null) is called on each part first. The caller
// unlinks `part` from its parent and siblings.
void FreeSubtree(MOTIONOBJ* part, PartRelease release, void* context);
// Frees every part below `part`, leaving it without children.
void FreeChildren(MOTIONOBJ* part, PartRelease release, void* context);
// Frees the whole tree of `data` (the tree half of shutting down).
void FreeTree(_MOTIONDATA* data, PartRelease release, void* context);

// Calls f(part, parent) in walk order for `part`, its subtree and its later
// siblings, with the parent argument a recursive walk would hand on: `parent`
// for `part` and its later siblings, the part above for every other one. It
// keeps no stack; f must leave the links it has not yet walked alone.
template <class F>
void WalkTree(MOTIONOBJ* part, MOTIONOBJ* parent, F&& f) {
    MOTIONOBJ* const outer = parent;
    int64_t depth = 0;  // 0 on the chain of `part` and its siblings
    for (MOTIONOBJ* p = part; p;) {
        f(p, parent);
        if (p->pChild) {
            parent = p;
            p = p->pChild;
            ++depth;
            continue;
        }
        while (!p->pNext && depth > 0) {
            p = parent;
            parent = --depth == 0 ? outer : p->pParent;
        }
        p = p->pNext;
    }
}

// Calls f(part, depth) for `root` (depth 0) and every part below it in walk
// order, without a stack and without climbing to the root for every part.
template <class F>
void WalkWithDepth(MOTIONOBJ* root, F&& f) {
    int64_t depth = 0;
    for (MOTIONOBJ* p = root; p;) {
        f(p, depth);
        if (p->pChild) {
            p = p->pChild;
            ++depth;
            continue;
        }
        while (p != root && !p->pNext) {
            p = p->pParent;
            --depth;
        }
        p = p == root ? nullptr : p->pNext;
    }
}

// The next part after `part` in walk order within the tree rooted at `root`,
// or null after the last one: for loops that stop early or need no parent.
MOTIONOBJ* NextInWalk(MOTIONOBJ* part, const MOTIONOBJ* root);
// Number of parts of the tree rooted at `root`, in walk order.
int64_t CountParts(const MOTIONOBJ* root);
// Depth of the deepest part below `root` (the root alone is depth 1).
int64_t TreeDepth(const MOTIONOBJ* root);

// The first part in walk order from `root` whose name is `name` (CP932), or null.
MOTIONOBJ* FindPartNamed(MOTIONOBJ* root, const char* name);

// Edits of the part tree. Each is one call that leaves the tree whole (every
// link and parent consistent) and returns what takes it back, so that an
// undo can record it.

// Where a subtree stands: its parent and the sibling before it (null when it
// is the first child).
struct PartPlace {
    MOTIONOBJ* parent;
    MOTIONOBJ* prev;
};
// A whole 255-byte text field (Name or XName), bytes after the terminator
// included, so that putting it back restores the field exactly.
struct PartField {
    char bytes[kNameSize];
};

// A new part named `name` (CP932, at most 254 bytes kept) as the last child
// of `parent`, or as the next sibling of `sibling` (before its old next
// sibling). Throws std::bad_alloc, leaving the tree as it was.
MOTIONOBJ* AddPartUnder(MOTIONOBJ* parent, const char* name);
MOTIONOBJ* AddPartAfter(MOTIONOBJ* sibling, const char* name);
// Unlinks `part` (never the root) and its subtree from the tree and returns
// its place; the subtree keeps its own links, meshes and slots.
PartPlace DetachPart(MOTIONOBJ* part);
// Links a detached subtree back at `place`, as DetachPart returned it for the
// tree as it stands now (its parent and previous sibling still in the tree).
void AttachPart(MOTIONOBJ* part, PartPlace place);
// Gives the part a new name (CP932, cut to 254 bytes, the rest of the field
// zero) or mesh file path; returns the old field.
PartField RenamePart(MOTIONOBJ* part, std::string_view name);
PartField SetPartMeshFile(MOTIONOBJ* part, std::string_view xname);
// Puts a field back as RenamePart or SetPartMeshFile returned it.
void RestoreName(MOTIONOBJ* part, const PartField& name);
void RestoreMeshFile(MOTIONOBJ* part, const PartField& xname);

// Composition, once per frame: world positions, then world matrices.
void Trans(MOTIONOBJ* part, MOTIONOBJ* parent);
void Gousei(MOTIONOBJ* part, MOTIONOBJ* parent);
// Half turn of one part about its own Y axis.
void YMirror(MOTIONOBJ* part);

// Pose slots: store and load slot No, home placement, clears.
void DataSave(MOTIONOBJ* part, MOTIONOBJ* parent);
void DataLoad(MOTIONOBJ* part, MOTIONOBJ* parent);
void PositionSave(MOTIONOBJ* part, MOTIONOBJ* parent);
void PartsClear(MOTIONOBJ* part);
void AllClear(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ* parent);
