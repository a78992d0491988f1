// Creating parts, the walk order and freeing the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree_fixture.h"

namespace {

bool IsIdentity(const D3DXMATRIX& m) { return D3DXMatrixIsIdentity(&m); }

std::vector<std::string> WalkNames(MOTIONOBJ* root) {
    std::vector<std::string> names;
    for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root)) names.push_back(p->Name);
    return names;
}

}  // namespace

TEST(Tree, StartsWithTheSelectedRootAlone) {
    FreshDocument doc;
    MOTIONOBJ* r = doc.root();
    EXPECT_STREQ(r->Name, "\x91\x53\x90\x67");  // 全身
    EXPECT_EQ(pGet, r);
    EXPECT_EQ(r->pParent, nullptr);
    EXPECT_EQ(r->pChild, nullptr);
    EXPECT_EQ(r->pNext, nullptr);
    EXPECT_EQ(Cha.Loop, 1);
    EXPECT_EQ(Cha.Playing, 0);
    for (int i = 0; i < kSlotCount; ++i) EXPECT_EQ(Cha.Speed[i], 0.05f);
}

TEST(Tree, NewPartIsFreshAndAttachedAsTheRequestSays) {
    FreshDocument doc;
    MOTIONOBJ* a = AddChild(doc.root(), "A");
    Cha.Speed[7] = 0.3f;
    a->vOffset = D3DXVECTOR3(1, 2, 3);

    // NextIsSibling 0: first child of the part itself.
    OBJInit(a, "A1");
    MOTIONOBJ* a1 = a->pChild;
    EXPECT_EQ(a1->pParent, a);
    // NextIsSibling 1: next sibling, sharing the part's parent.
    a->NextIsSibling = 1;
    OBJInit(a, "B");
    a->NextIsSibling = 0;
    MOTIONOBJ* b = a->pNext;
    EXPECT_EQ(b->pParent, doc.root());

    for (MOTIONOBJ* p : {a1, b}) {
        EXPECT_TRUE(IsIdentity(p->mRot));
        EXPECT_TRUE(IsIdentity(p->mWorld));
        EXPECT_EQ(p->vOffset, D3DXVECTOR3(0, 0, 0));
        EXPECT_EQ(p->vHome, D3DXVECTOR3(0, 0, 0));
        EXPECT_EQ(p->vWorldPos, D3DXVECTOR3(0, 0, 0));
        for (int i = 0; i < kSlotCount; ++i) {
            EXPECT_TRUE(IsIdentity(p->mSlotRot[i]));
            EXPECT_EQ(p->vSlotOffset[i], D3DXVECTOR3(0, 0, 0));
        }
        EXPECT_EQ(p->Mesh.lpMesh, nullptr);
        EXPECT_EQ(p->XName[0], '\0');
        EXPECT_EQ(p->NextIsSibling, 0);
    }
    EXPECT_EQ(Cha.Speed[7], 0.3f);  // creating parts leaves the speeds alone
}

TEST(Tree, NamesKeepAtMost254Bytes) {
    FreshDocument doc;
    const std::string longName(300, 'x');
    MOTIONOBJ* p = AddChild(doc.root(), longName.c_str());
    EXPECT_EQ(std::string(p->Name), longName.substr(0, 254));
}

TEST(Tree, WalkIsPreOrderWithTheParentHandedOn) {
    FreshDocument doc;
    MOTIONOBJ* a = AddChild(doc.root(), "A");
    AddChild(a, "A1");
    AddChild(a, "A2");
    AddChild(doc.root(), "B");
    EXPECT_EQ(WalkNames(doc.root()), (std::vector<std::string>{"\x91\x53\x90\x67", "A", "A1", "A2", "B"}));
    EXPECT_EQ(CountParts(doc.root()), 5);
    EXPECT_EQ(TreeDepth(doc.root()), 3);

    // Composition sees the same order and parents: A1 and A2 under A, B under the root.
    a->vOffset = D3DXVECTOR3(10, 0, 0);
    Trans(doc.root(), doc.root());
    EXPECT_EQ(a->pChild->vWorldPos.x, 10.0f);
    EXPECT_EQ(a->pChild->pNext->vWorldPos.x, 10.0f);
    EXPECT_EQ(a->pNext->vWorldPos.x, 0.0f);
}

// From any part, the walk covers the part, its subtree and its later
// siblings, handing on the parent a recursive walk would: the given one to
// the starting chain, the part above to every other part. It never climbs
// above where it started.
TEST(Tree, WalkFromAnyPartHandsOnTheParentOfTheRecursiveWalk) {
    FreshDocument doc;
    MOTIONOBJ* a = AddChild(doc.root(), "A");
    MOTIONOBJ* a1 = AddChild(a, "A1");
    AddChild(AddChild(a1, "A11"), "A111");
    AddChild(a, "A2");
    AddChild(AddChild(doc.root(), "B"), "B1");
    struct Case {
        MOTIONOBJ* from;
        MOTIONOBJ* parent;
        const char* visits;  // part/parent ...
    };
    const Case cases[] = {
        {a, doc.root(), "A/r A1/A A11/A1 A111/A11 A2/A B/r B1/B"},
        {a1, a, "A1/A A11/A1 A111/A11 A2/A"},
        {a1->pNext, a, "A2/A"},
        {a1->pChild, a1, "A11/A1 A111/A11"},
    };
    for (const Case& c : cases) {
        std::string seen;
        WalkTree(c.from, c.parent, [&](MOTIONOBJ* p, MOTIONOBJ* up) {
            if (!seen.empty()) seen += ' ';
            seen +=
                std::string(p->Name) + '/' + (up == doc.root() ? std::string("r") : std::string(up->Name));
        });
        EXPECT_EQ(seen, c.visits) << c.from->Name;
    }
}

// Wide and deep trees: no walk recurses, freeing included.
TEST(Tree, WideAndDeepTreesAreWalkedAndFreedWithoutExhaustingTheStack) {
    FreshDocument doc;
    MOTIONOBJ* last = nullptr;
    OBJInit(doc.root(), "fan");
    last = doc.root()->pChild;
    for (int i = 1; i < 100000; ++i) {
        last->NextIsSibling = 1;
        OBJInit(last, "fan");
        last->NextIsSibling = 0;
        last = last->pNext;
    }
    MOTIONOBJ* deep = doc.root()->pChild;
    for (int i = 0; i < 1023; ++i) deep = AddChild(deep, "chain");
    No = 5;
    Trans(doc.root(), doc.root());
    Gousei(doc.root(), doc.root());
    DataSave(doc.root(), doc.root());
    AllClear(&Cha, doc.root(), doc.root());
    EXPECT_EQ(CountParts(doc.root()), 1 + 100000 + 1023);
    EXPECT_EQ(TreeDepth(doc.root()), 1 + 1 + 1023);

    int released = 0;
    FreeChildren(
        doc.root(), [](MOTIONOBJ*, void* n) { ++*static_cast<int*>(n); }, &released);
    EXPECT_EQ(released, 100000 + 1023);
    EXPECT_EQ(doc.root()->pChild, nullptr);
}

namespace {

// The tree as "name(child,child)", with every part's parent checked on the way.
std::string Shape(const MOTIONOBJ* part) {
    std::string s;
    for (const MOTIONOBJ* p = part; p; p = p->pNext) {
        if (p != part) s += ',';
        s += p->Name;
        if (p->pChild) {
            for (const MOTIONOBJ* c = p->pChild; c; c = c->pNext)
                if (c->pParent != p) return "parent of " + std::string(c->Name) + " is wrong";
            s += '(' + Shape(p->pChild) + ')';
        }
    }
    return s;
}

}  // namespace

TEST(TreeEdits, AddPlacesTheNewPartLastUnderOrRightAfter) {
    FreshDocument doc;
    MOTIONOBJ* a = AddPartUnder(doc.root(), "A");
    MOTIONOBJ* c = AddPartUnder(doc.root(), "C");
    AddPartAfter(a, "B");
    AddPartUnder(a, "A1");
    AddPartAfter(c, "D");
    EXPECT_EQ(Shape(doc.root()), "\x91\x53\x90\x67(A(A1),B,C,D)");
    EXPECT_EQ(CountParts(doc.root()), 6);
}

// Every edit is taken back exactly by what it returned: the tree's shape, the
// place among siblings and whole name fields (bytes after the terminator too).
TEST(TreeEdits, EachEditIsUndoneByWhatItReturned) {
    FreshDocument doc;
    MOTIONOBJ* a = AddPartUnder(doc.root(), "A");
    MOTIONOBJ* a1 = AddPartUnder(a, "A1");
    AddPartUnder(a1, "A11");
    MOTIONOBJ* b = AddPartUnder(doc.root(), "B");
    AddPartUnder(doc.root(), "C");
    std::memcpy(b->Name + 10, "junk", 4);  // bytes after the terminator, as files keep them
    std::memcpy(b->XName, "b.x\0old", 7);
    const std::string before = Shape(doc.root());
    const PartField nameBefore = [&] {
        PartField f;
        std::memcpy(f.bytes, b->Name, kNameSize);
        return f;
    }();

    struct Case {
        const char* what;
        MOTIONOBJ* part;
    };
    for (const Case& c : {Case{"first child with a subtree", a}, Case{"middle child", b},
                          Case{"last child", b->pNext}, Case{"only child", a1}}) {
        const PartPlace place = DetachPart(c.part);
        EXPECT_EQ(c.part->pNext, nullptr) << c.what;
        EXPECT_EQ(CountParts(doc.root()) + CountParts(c.part), 6) << c.what;
        EXPECT_EQ(Shape(doc.root()).find(c.part->Name + std::string("(")), std::string::npos) << c.what;
        AttachPart(c.part, place);
        EXPECT_EQ(Shape(doc.root()), before) << c.what;
    }

    const PartField oldName = RenamePart(b, "Bee");
    EXPECT_STREQ(b->Name, "Bee");
    EXPECT_EQ(b->Name[10], 0) << "the rest of the field is cleared";
    RestoreName(b, oldName);
    EXPECT_EQ(std::memcmp(b->Name, nameBefore.bytes, kNameSize), 0);

    const PartField oldMesh = SetPartMeshFile(b, std::string(300, 'x'));
    EXPECT_EQ(std::strlen(b->XName), size_t(kNameSize - 1)) << "cut to 254 bytes";
    RestoreMeshFile(b, oldMesh);
    EXPECT_EQ(std::memcmp(b->XName, "b.x\0old", 7), 0);
}
