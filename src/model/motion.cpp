// Part tree, composition and pose slots (see motion.h).
#include "motion.h"

#include <algorithm>

#include <cstring>

// Builds, edits, frees and poses the part tree of a motion set. GameInit creates the root and the
// playback defaults. OBJInit and OBJInitForLoad grow the tree from a cursor part whose
// NextIsSibling flag picks child or sibling. AddPartUnder, AddPartAfter, DetachPart with
// AttachPart, and the field setters are single edits that each return what reverses them. Walks go
// through WalkTree, NextInWalk or WalkWithDepth, none of them recursive. The slot functions read
// the global No to pick which of the 200 pose slots they copy to or from.
_MOTIONDATA Cha;
MOTIONOBJ* pGet;
int32_t No;
bool SlotStored[kSlotCount];
// Default playback speed per slot: GameInit copies it into all 200 Speed entries, and InsertSlot
// and DeleteSlot give it to the slot they open.
float AnimeFramePlus = 0.05f;

// "全身" (whole body) in CP932.
static const char kRootName[] = "\x91\x53\x90\x67";

// No mesh: the record's other members are cleared too, so that nothing holds
// stale pointers a later release could follow.
static void NoMesh(XFILE* x) {
    x->lpMesh = nullptr;
    x->dwNumMaterials = 0;
    x->pMaterials = nullptr;
    x->pTextures = nullptr;
}

// Every field of a new part but pParent (the caller links it) and, for the
// file reader, the 200 slots. The playback fields hold the part's rest pose,
// so that a part made while playback runs shows it until the next segment
// starts instead of whatever the memory held.
static void InitPart(MOTIONOBJ* n, const char* name, bool slots = true) {
    // The order below matters: the playback fields copy mRot and vOffset, so those must already
    // hold identity and zero when they are read.
    D3DXMatrixIdentity(&n->mWorld);
    D3DXMatrixIdentity(&n->mRot);
    // The slots flag sits in the loop condition, so with false no slot is touched and the 200
    // matrices and offsets stay unset until the file reader writes them.
    for (int i = 0; slots && i < kSlotCount; ++i) {
        D3DXMatrixIdentity(&n->mSlotRot[i]);
        n->vSlotOffset[i] = D3DXVECTOR3(0, 0, 0);
    }
    n->vOffset = n->vHome = n->vWorldPos = D3DXVECTOR3(0, 0, 0);
    D3DXQuaternionIdentity(&n->qStart);
    n->qEnd = n->qNow = n->qStart;
    n->mAnimStart = n->mAnimEnd = n->mRot;
    n->vAnimStart = n->vAnimEnd = n->vAnimNow = n->vOffset;
    NoMesh(&n->Mesh);
    NoMesh(&n->EdgeMesh);
    n->BSphere = BSPHERE{D3DXVECTOR3(0, 0, 0), 0.0f};
    NoMesh(&n->Sphere);
    n->BBox = BBOX{D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0)};
    std::memset(n->Name, 0, kNameSize);
    std::memset(n->XName, 0, kNameSize);
    if (name) {
        // At most 254 bytes are copied, so the last byte of Name stays zero from the memset and
        // the name is always terminated; a 300-byte name keeps its first 254 bytes.
        const size_t len = strnlen(name, kNameSize - 1);
        std::memcpy(n->Name, name, len);
    }
    // 0 means the next Attach on this part adds a child rather than a sibling.
    n->NextIsSibling = 0;
    n->pChild = n->pNext = nullptr;
}

// Leaves only the root, with pGet on it, every Speed at the default, no slot marked stored,
// playback stopped and looping on. It does not free a tree already in data->pTop; FreeTree
// releases that one.
void GameInit(_MOTIONDATA* data) {
    MOTIONOBJ* r = new MOTIONOBJ;
    data->pTop = r;
    InitPart(r, kRootName);
    r->pParent = nullptr;
    for (int i = 0; i < kSlotCount; ++i) {
        data->Speed[i] = AnimeFramePlus;
        SlotStored[i] = false;
    }
    pGet = r;
    data->Playing = 0;
    data->StartReq = 0;
    data->AnimeFrame = 0.0f;
    data->Loop = 1;
}

// Links a fresh, still uninitialised part and overwrites at->pChild or at->pNext, so `at` is
// expected to have no child (or no next sibling) yet. The new part's parent is at's parent for a
// sibling and `at` itself for a child. InitPart never writes pParent, so the link set here
// survives initialisation.
static MOTIONOBJ* Attach(MOTIONOBJ* at) {
    MOTIONOBJ* n = new MOTIONOBJ;
    if (at->NextIsSibling == 1) {
        at->pNext = n;
        n->pParent = at->pParent;
    } else {
        at->pChild = n;
        n->pParent = at;
    }
    return n;
}

void OBJInit(MOTIONOBJ* at, const char* name) { InitPart(Attach(at), name); }

MOTIONOBJ* OBJInitForLoad(MOTIONOBJ* at) {
    MOTIONOBJ* n = Attach(at);
    // The empty name yields an all-zero Name, and false skips the slot loop.
    InitPart(n, "", false);
    return n;
}

// Pre-order step: first child if any; otherwise the next sibling of the nearest part on the way up
// that has one. It stops at root, so a walk never leaves the subtree and never follows root's own
// pNext. Example: A has children B and C, and B has child D. The walk gives A, B, D; D climbs to
// B, whose next is C; C climbs to A and gives null.
MOTIONOBJ* NextInWalk(MOTIONOBJ* part, const MOTIONOBJ* root) {
    if (part->pChild) return part->pChild;
    for (MOTIONOBJ* p = part; p && p != root; p = p->pParent)
        if (p->pNext) return p->pNext;
    return nullptr;
}

int64_t CountParts(const MOTIONOBJ* root) {
    int64_t n = 0;
    // The const_cast only satisfies NextInWalk's signature; the walk writes nothing.
    for (auto* p = const_cast<MOTIONOBJ*>(root); p; p = NextInWalk(p, root)) ++n;
    return n;
}

// Adding 1 turns WalkWithDepth's zero-based depth into a level count: the root alone gives 1, a
// root with one child gives 2, and a null root gives 0.
int64_t TreeDepth(const MOTIONOBJ* root) {
    int64_t best = 0;
    WalkWithDepth(const_cast<MOTIONOBJ*>(root),
                  [&](MOTIONOBJ*, int64_t depth) { best = std::max(best, depth + 1); });
    return best;
}

// The comparison stops at kNameSize bytes. With duplicate names, the part earlier in walk order
// wins.
MOTIONOBJ* FindPartNamed(MOTIONOBJ* root, const char* name) {
    for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root))
        if (std::strncmp(p->Name, name, kNameSize) == 0) return p;
    return nullptr;
}

// The part is fully initialised before any link changes, so a throwing new leaves the tree
// untouched. The new part is then put at the end of the sibling chain, which is walked from
// pChild.
MOTIONOBJ* AddPartUnder(MOTIONOBJ* parent, const char* name) {
    MOTIONOBJ* n = new MOTIONOBJ;
    InitPart(n, name);
    n->pParent = parent;
    if (!parent->pChild) {
        parent->pChild = n;
    } else {
        MOTIONOBJ* last = parent->pChild;
        while (last->pNext) last = last->pNext;
        last->pNext = n;
    }
    return n;
}

// Splices the new part between sibling and its old next: A→B becomes A→n→B.
MOTIONOBJ* AddPartAfter(MOTIONOBJ* sibling, const char* name) {
    MOTIONOBJ* n = new MOTIONOBJ;
    InitPart(n, name);
    n->pParent = sibling->pParent;
    n->pNext = sibling->pNext;
    sibling->pNext = n;
    return n;
}

// Returns the parent and previous sibling that AttachPart needs to put the part back at the same
// index. The root has no parent and gives {null, null}, stays linked, and AttachPart ignores that
// place. The part keeps its pParent and its whole subtree.
PartPlace DetachPart(MOTIONOBJ* part) {
    MOTIONOBJ* parent = part->pParent;
    if (!parent) return {nullptr, nullptr};
    MOTIONOBJ* prev = nullptr;
    if (parent->pChild == part) {
        parent->pChild = part->pNext;
    } else {
        prev = parent->pChild;
        while (prev && prev->pNext != part) prev = prev->pNext;
        // In this branch prev ends null only if part is not in its parent's chain; then nothing is
        // unlinked.
        if (prev) prev->pNext = part->pNext;
    }
    // Cleared so that WalkTree or NextInWalk started on the detached part sees no siblings.
    part->pNext = nullptr;
    return {parent, prev};
}

// Inserts after place.prev, or as first child when prev is null. Example: with children A, B, C,
// detaching B returns {parent, A}, and attaching it there puts B after A again.
void AttachPart(MOTIONOBJ* part, PartPlace place) {
    if (!place.parent) return;
    part->pParent = place.parent;
    if (place.prev) {
        part->pNext = place.prev->pNext;
        place.prev->pNext = part;
    } else {
        part->pNext = place.parent->pChild;
        place.parent->pChild = part;
    }
}

// All 255 bytes are copied out before clearing, so the returned field keeps even the bytes after
// the terminator. Only text.size() bytes are read, so text need not be terminated, and the cut at
// 254 keeps the final byte zero.
static PartField SetField(char* field, std::string_view text) {
    PartField old;
    std::memcpy(old.bytes, field, kNameSize);
    std::memset(field, 0, kNameSize);
    std::memcpy(field, text.data(), std::min(text.size(), size_t(kNameSize - 1)));
    return old;
}

PartField RenamePart(MOTIONOBJ* part, std::string_view name) { return SetField(part->Name, name); }
PartField SetPartMeshFile(MOTIONOBJ* part, std::string_view xname) { return SetField(part->XName, xname); }
void RestoreName(MOTIONOBJ* part, const PartField& name) { std::memcpy(part->Name, name.bytes, kNameSize); }
void RestoreMeshFile(MOTIONOBJ* part, const PartField& xname) {
    std::memcpy(part->XName, xname.bytes, kNameSize);
}

void FreeSubtree(MOTIONOBJ* part, PartRelease release, void* context) {
    // Post-order without recursion: descend to a leaf, free it, climb.
    MOTIONOBJ* p = part;
    while (p) {
        if (p->pChild) {
            p = p->pChild;
            continue;
        }
        MOTIONOBJ* up = p->pParent;
        // Only part's own children are freed: its siblings are not followed, and its parent's
        // links are left to the caller.
        MOTIONOBJ* next = p == part ? nullptr : p->pNext;
        if (p != part && up) up->pChild = next;  // detach p; its next sibling becomes the first child
        if (release) release(p, context);
        delete p;
        if (p == part) break;
        // After a leaf, go to its next sibling, which is now the parent's first child, or climb to
        // the parent, which is freed once it has no child left. Example: P with children A and B
        // frees A (P->pChild = B), then B, then climbs to P and frees it.
        p = next ? next : up;
    }
}

// pChild is cleared first, and each child's next is read before FreeSubtree deletes that child,
// since FreeSubtree leaves siblings alone.
void FreeChildren(MOTIONOBJ* part, PartRelease release, void* context) {
    MOTIONOBJ* c = part->pChild;
    part->pChild = nullptr;
    while (c) {
        MOTIONOBJ* next = c->pNext;
        FreeSubtree(c, release, context);
        c = next;
    }
}

// A null pTop returns at once, so a second call does nothing. pGet, which GameInit points at the
// root, is cleared together with the tree.
void FreeTree(_MOTIONDATA* data, PartRelease release, void* context) {
    if (!data->pTop) return;
    FreeSubtree(data->pTop, release, context);
    data->pTop = nullptr;
    pGet = nullptr;
}

// A part's world position is its offset carried up through each ancestor reached from the parent
// argument: rotated by that ancestor's mRot, then moved by its offset. Example: offset (1,0,0)
// under a root turned 90° about Y with offset (0,2,0) becomes (0,0,-1), then (0,2,-1). Each part
// climbs to the top, so cost grows with depth.
void Trans(MOTIONOBJ* part, MOTIONOBJ* parent) {
    auto f = [](MOTIONOBJ* p, MOTIONOBJ* a) {
        p->vWorldPos = p->vOffset;
        for (; a; a = a->pParent) {
            // The root is walked with itself as parent; skipping it keeps its own rotation and
            // offset from being applied to it.
            if (a == p) continue;
            D3DXVec3TransformCoord(&p->vWorldPos, &p->vWorldPos, &a->mRot);
            p->vWorldPos += a->vOffset;
        }
    };
    WalkTree(part, parent, f);
}

// mWorld = mRot * translation * parent's mWorld (D3DX row vectors: rotate, move, then the parent's
// transform). It relies on WalkTree visiting a part before its children, so the parent's mWorld is
// already current. The root has no pParent and gets mRot * translation alone; with a null parent
// argument nothing is written.
void Gousei(MOTIONOBJ* part, MOTIONOBJ* parent) {
    auto f = [](MOTIONOBJ* p, MOTIONOBJ* a) {
        D3DXMATRIX t;
        D3DXMatrixTranslation(&t, p->vOffset.x, p->vOffset.y, p->vOffset.z);
        if (!a) return;
        D3DXMatrixMultiply(&p->mWorld, &p->mRot, &t);
        if (p->pParent) D3DXMatrixMultiply(&p->mWorld, &p->mWorld, &a->mWorld);
    };
    WalkTree(part, parent, f);
}

void YMirror(MOTIONOBJ* part) {
    D3DXMATRIX r;
    D3DXMatrixRotationY(&r, 3.1415927f);
    D3DXMatrixMultiply(&part->mRot, &r, &part->mRot);
}

// Copies the live pose of every walked part into slot No, and SlotStored records it only when No
// is within 0..199.
void DataSave(MOTIONOBJ* part, MOTIONOBJ* parent) {
    auto f = [](MOTIONOBJ* p, MOTIONOBJ*) {
        p->mSlotRot[No] = p->mRot;
        p->vSlotOffset[No] = p->vOffset;
    };
    WalkTree(part, parent, f);
    if (No >= 0 && No < kSlotCount) SlotStored[No] = true;
}

// SlotStored is not consulted: a slot never written since InitPart yields the identity rotation
// and zero offset.
void DataLoad(MOTIONOBJ* part, MOTIONOBJ* parent) {
    auto f = [](MOTIONOBJ* p, MOTIONOBJ*) {
        p->mRot = p->mSlotRot[No];
        p->vOffset = p->vSlotOffset[No];
    };
    WalkTree(part, parent, f);
}

// Records the current offsets as home, which PartsClear returns each part to.
void PositionSave(MOTIONOBJ* part, MOTIONOBJ* parent) {
    auto f = [](MOTIONOBJ* p, MOTIONOBJ*) { p->vHome = p->vOffset; };
    WalkTree(part, parent, f);
}

// The rotation is reset to identity but the offset goes back to home, not to zero.
void PartsClear(MOTIONOBJ* part) {
    D3DXMatrixIdentity(&part->mRot);
    part->vOffset = part->vHome;
}

// Also rewinds AnimeFrame to 0.
void AllClear(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ* parent) {
    auto f = [](MOTIONOBJ* p, MOTIONOBJ*) { PartsClear(p); };
    WalkTree(part, parent, f);
    data->AnimeFrame = 0.0f;
}
