// The choreography file codec, bytes in memory only (no file system, no Qt):
// layout, decoding into a tree and back byte for byte, bytes in pieces of any
// size, and refusals that leave the open document alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "files/modfile.h"
#include "mod_images.h"
#include "small_stack.h"
#include "tree_fixture.h"

namespace {

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Decodes `img` and, when it is taken, makes it the open document; the parts
// that go are counted in *released.
ModError Load(const std::string& img, std::string* why = nullptr, int* released = nullptr) {
    ModDecoder decoder;
    const ModError e = ModDecode(Bytes(img), img.size(), &decoder, why);
    auto count = [](MOTIONOBJ*, void* n) { ++*static_cast<int*>(n); };
    int ignored = 0;
    ModCommit(&decoder, &Cha, count, released ? released : &ignored);
    return e;
}

}  // namespace

TEST(ModFile, RootAloneIs16793BytesWithFlagsClear) {
    FreshDocument doc;
    const std::string img = ModEncode(&Cha, doc.root());
    ASSERT_EQ(img.size(), 16793u);
    EXPECT_EQ(std::string(img.data(), 9), std::string("zamoriko\0", 9));
    EXPECT_EQ(img.find_first_not_of('\0', 8), kModHeaderSize);  // zeros to the count
    EXPECT_EQ(IntAt(img, kModHeaderSize), 1);
    for (size_t f : {16522u, 16526u, 16530u}) EXPECT_EQ(IntAt(img, RecordAt(0) + f), 0);
    EXPECT_EQ(std::string(img.data() + RecordAt(0) + 16012), kRoot);
}

TEST(ModFile, RecordsAreInWalkOrderWithPresentLinksAsOne) {
    FourParts doc;
    const std::string img = ModEncode(&Cha, doc.root());
    ASSERT_EQ(img.size(), 259u + 4 * 16534u);
    EXPECT_EQ(IntAt(img, kModHeaderSize), 4);
    const struct {
        const char* name;
        int32_t parent, child, next;
    } want[] = {{kRoot, 0, 1, 0}, {"A", 1, 1, 1}, {"A1", 1, 0, 0}, {"B", 1, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        const size_t r = RecordAt(i);
        EXPECT_STREQ(img.data() + r + 16012, want[i].name);
        EXPECT_EQ(IntAt(img, r + 16522), want[i].parent) << i;
        EXPECT_EQ(IntAt(img, r + 16526), want[i].child) << i;
        EXPECT_EQ(IntAt(img, r + 16530), want[i].next) << i;
        float speed;
        std::memcpy(&speed, img.data() + r + 80 * 7 + 76, 4);
        EXPECT_EQ(speed, 0.007f);  // the motion set's speeds in every record
    }
    float home[3];
    std::memcpy(home, img.data() + RecordAt(2) + 16000, 12);
    EXPECT_EQ(home[2], 3.0f);
    EXPECT_STREQ(img.data() + RecordAt(3) + 16267, "..\\models\\b.x");
}

// The decoded tree replaces the open one under the same root, which keeps its
// pose; the parts that go are released; the bytes come back as they were.
TEST(ModFile, DecodedTreeReplacesTheOpenOneAndEncodesBackByteForByte) {
    std::string img;
    {
        FourParts doc;
        img = ModEncode(&Cha, doc.root());
    }
    FreshDocument doc;
    MOTIONOBJ* const root = doc.root();
    AddChild(AddChild(root, "stale"), "stale child");
    D3DXMatrixRotationZ(&root->mRot, 0.25f);
    root->vOffset = D3DXVECTOR3(4, 5, 6);
    const D3DXMATRIX pose = root->mRot;
    int released = 0;
    std::string why;
    ASSERT_EQ(Load(img, &why, &released), ModError::None) << why;

    EXPECT_EQ(released, 2);
    ASSERT_EQ(Cha.pTop, root);
    EXPECT_EQ(root->mRot, pose);
    EXPECT_EQ(root->vOffset, D3DXVECTOR3(4, 5, 6));
    MOTIONOBJ* a = root->pChild;
    ASSERT_TRUE(a && a->pChild && a->pNext);
    EXPECT_STREQ(a->Name, "A");
    EXPECT_STREQ(a->XName, ".\\a.x");
    EXPECT_STREQ(a->pChild->Name, "A1");
    EXPECT_STREQ(a->pNext->Name, "B");
    EXPECT_EQ(a->pParent, root);
    EXPECT_EQ(a->pNext->pParent, root);
    EXPECT_EQ(a->pChild->pParent, a);
    EXPECT_EQ(a->pNext->pNext, nullptr);
    EXPECT_EQ(a->pChild->vHome, D3DXVECTOR3(1, 2, 3));
    EXPECT_FLOAT_EQ(a->pChild->mSlotRot[42]._22, std::cos(0.5f));
    EXPECT_EQ(a->pChild->vSlotOffset[199], D3DXVECTOR3(-1, 0, 9));
    EXPECT_EQ(Cha.Speed[150], 0.15f);
    for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root)) {
        EXPECT_EQ(p->NextIsSibling, 0);
        EXPECT_EQ(p->Mesh.lpMesh, nullptr);
    }
    EXPECT_TRUE(ModEncode(&Cha, root) == img);
}

TEST(ModFile, LoadedTreeTakesNewChildrenAsChildren) {
    std::string img;
    {
        FourParts doc;
        img = ModEncode(&Cha, doc.root());
    }
    FreshDocument doc;
    ASSERT_EQ(Load(img), ModError::None);
    MOTIONOBJ* a1 = doc.root()->pChild->pChild;
    MOTIONOBJ* a = doc.root()->pChild;
    // A has a next sibling but A1 has no child: adding under A1 makes a child.
    OBJInit(a1, "new");
    EXPECT_EQ(a1->pChild->pParent, a1);
    EXPECT_STREQ(a->pNext->Name, "B");
}

// A reader hands over the bytes as it reads them: any cut, one byte at a
// time included, decodes to the same tree as the whole image.
TEST(ModFile, RecordsMayComeInPiecesOfAnySize) {
    const std::string img = MakeImage({{kRoot, 0, 1, 0, ""},
                                       {"A", 1, 1, 1, ".\\a.x"},
                                       {"A1", 1, 0, 0, ""},
                                       {"B", 1, 1, 0, ""},
                                       {"B1", 1, 0, 0, ""}});
    std::string whole;
    {
        FreshDocument doc;
        ASSERT_EQ(Load(img), ModError::None);
        whole = ModEncode(&Cha, doc.root());
    }
    for (size_t piece : {size_t(1), size_t(7), kModRecordSize - 1, kModRecordSize, kModRecordSize + 1,
                         2 * kModRecordSize, img.size()}) {
        SCOPED_TRACE(piece);
        FreshDocument doc;
        ModDecoder decoder;
        ASSERT_EQ(decoder.Header(Bytes(img), kModRecordsStart, img.size(), nullptr), ModError::None);
        EXPECT_EQ(decoder.Needed(), img.size());
        EXPECT_EQ(decoder.Count(), 5);
        for (size_t at = kModRecordsStart; at < img.size(); at += piece) {
            EXPECT_FALSE(decoder.Complete());
            const size_t n = std::min(piece, img.size() - at);
            ASSERT_EQ(decoder.Feed(Bytes(img) + at, n, nullptr), ModError::None) << at;
        }
        ASSERT_TRUE(decoder.Complete());
        ModCommit(&decoder, &Cha, nullptr, nullptr);
        EXPECT_TRUE(ModEncode(&Cha, doc.root()) == whole);
    }
}

TEST(ModFile, ReaderKeepsLastSpeedsIgnoresBytesAfterTerminatorsAndTrailingData) {
    std::vector<Rec> recs{{kRoot, 0, 1, 0, ""}, {std::string("arm\0junk", 8), 7, 0, 0, ""}};
    std::string img = MakeImage(recs);
    img += "trailing bytes are not records";
    std::memcpy(img.data() + 9, "anything", 8);  // after "zamoriko\0"
    FreshDocument doc;
    ASSERT_EQ(Load(img), ModError::None);
    EXPECT_STREQ(doc.root()->pChild->Name, "arm");
    EXPECT_EQ(Cha.Speed[0], 0.02f);  // second record's speeds
    // The bytes after the terminator come back on a resave, as the flags do as 1.
    const std::string again = ModEncode(&Cha, doc.root());
    EXPECT_EQ(std::memcmp(again.data() + RecordAt(1) + 16012, "arm\0junk", 8), 0);
    EXPECT_EQ(IntAt(again, RecordAt(1) + 16522), 1);
}

TEST(ModFile, UnterminatedNamesAreCutOnACharacterBoundary) {
    std::string name(253, 'n');
    name += std::string("\x91\x53", 2);  // straddles byte 254
    std::vector<Rec> recs{{kRoot, 0, 1, 0, ""}, {name, 1, 0, 0, std::string(255, 'x')}};
    FreshDocument doc;
    ASSERT_EQ(Load(MakeImage(recs)), ModError::None);
    EXPECT_EQ(std::strlen(doc.root()->pChild->Name), 253u);
    EXPECT_EQ(std::strlen(doc.root()->pChild->XName), 254u);
}

// Every kind of damage is refused with a reason, and the open document stays
// exactly as it was even when the refused decoder is committed.
TEST(ModFile, DamagedFilesAreRefusedAndChangeNothing) {
    const std::vector<Rec> four{
        {kRoot, 0, 1, 0, ""}, {"A", 1, 1, 1, ""}, {"A1", 1, 0, 0, ""}, {"B", 1, 0, 0, ""}};
    std::string shortFile = MakeImage(four);
    shortFile.resize(shortFile.size() - 1);
    std::string wrongHeader = MakeImage(four);
    wrongHeader[0] = 'Z';
    struct Case {
        const char* what;
        std::string image;
        ModError error;
        const char* reason;  // null: any
    } cases[] = {
        {"wrong header", wrongHeader, ModError::WrongHeader, ""},
        {"empty file", std::string(), ModError::WrongHeader, ""},
        {"header only", std::string("zamoriko\0", 9), ModError::Damaged, "ファイルが途中で終わっています。"},
        {"ends early", shortFile, ModError::Damaged, nullptr},
        {"no records", MakeImage({}, 0), ModError::Damaged, "部品の数（0）が正しくありません。"},
        {"negative count", MakeImage(four, -3), ModError::Damaged, "部品の数（-3）が正しくありません。"},
        {"forged huge count", MakeImage(four, 0x7fffffff), ModError::Damaged, nullptr},
        {"count below the links", MakeImage(four, 3), ModError::Damaged,
         "部品のつながりが部品の数（3）より多くの部品を示しています。"},
        {"count above the links", MakeImage({{kRoot, 0, 1, 0, ""}, {"A", 1, 0, 0, ""}, {"B", 1, 0, 0, ""}}),
         ModError::Damaged, "部品のつながりが2個の部品しか示していませんが、部品の数は3です。"},
        {"part without a parent", MakeImage({{kRoot, 0, 1, 0, ""}, {"A", 0, 0, 0, ""}}), ModError::Damaged,
         "2番目の部品に親が記録されていません。"},
        {"root with a parent", MakeImage({{kRoot, 1, 0, 0, ""}}), ModError::Damaged,
         "最初の部品に親か次の兄弟が記録されています。"},
        {"root with a sibling", MakeImage({{kRoot, 0, 0, 1, ""}, {"A", 1, 0, 0, ""}}), ModError::Damaged,
         "最初の部品に親か次の兄弟が記録されています。"},
    };
    FourParts doc;
    const std::string before = ModEncode(&Cha, doc.root());
    MOTIONOBJ* const a = doc.a;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        int released = 0;
        EXPECT_EQ(Load(c.image, &why, &released), c.error);
        if (c.reason)
            EXPECT_EQ(why, c.reason);
        else
            EXPECT_FALSE(why.empty());
        EXPECT_EQ(released, 0);
        EXPECT_EQ(doc.root()->pChild, a);
        EXPECT_TRUE(ModEncode(&Cha, doc.root()) == before);
    }
}

// The header alone decides whether the records can be there at all.
TEST(ModFile, HeaderIsCheckedAgainstTheFileSizeAndTheCeiling) {
    auto sizeFor = [](uint64_t n) { return kModRecordsStart + uint64_t(kModRecordSize) * n; };
    const struct {
        const char* what;
        int32_t count;
        uint64_t fileSize;
        ModError error;
    } cases[] = {
        {"one part", 1, sizeFor(1), ModError::None},
        {"trailing bytes", 1, sizeFor(1) + 1, ModError::None},
        {"the ceiling", kModMaxParts, sizeFor(kModMaxParts), ModError::None},
        {"over the ceiling", kModMaxParts + 1, sizeFor(kModMaxParts + 1), ModError::Damaged},
        {"a 1.65 GB file of 100,000 parts", 100000, sizeFor(100000), ModError::Damaged},
        {"one byte short", 3, sizeFor(3) - 1, ModError::Damaged},
        {"forged count in a 200 GB file", 0x7fffffff, 200ull << 30, ModError::Damaged},
        {"no records", 0, sizeFor(1), ModError::Damaged},
    };
    for (const auto& c : cases) {
        const std::string h = MakeImage({}, c.count);
        size_t needed = 0;
        std::string why;
        EXPECT_EQ(ModCheckHeader(Bytes(h), h.size(), c.fileSize, &needed, &why), c.error) << c.what;
        if (c.error == ModError::None)
            EXPECT_EQ(needed, sizeFor(uint64_t(c.count))) << c.what;
        else
            EXPECT_FALSE(why.empty()) << c.what;
    }
    std::string why;
    size_t needed = 0;
    const std::string h = MakeImage({}, 100000);
    ModCheckHeader(Bytes(h), h.size(), sizeFor(100000), &needed, &why);
    EXPECT_EQ(why, "部品が多すぎます（100000個、読み込めるのは32768個まで）。");
    ModCheckHeader(Bytes(h), h.size(), sizeFor(3), &needed, &why);
    EXPECT_EQ(
        why,
        "ファイルが途中で終わっています（部品100000個には1653400259バイトが必要ですが、49861バイトしかあり"
        "ません）。");
}

TEST(ModFile, WideFansLoad) {
    FreshDocument doc;
    std::vector<Rec> fan{{kRoot, 0, 1, 0, ""}};
    for (int i = 0; i < 3000; ++i) fan.push_back({"f", 1, 0, i < 2999, ""});
    ASSERT_EQ(Load(MakeImage(fan)), ModError::None);
    EXPECT_EQ(CountParts(doc.root()), 3001);
    EXPECT_EQ(TreeDepth(doc.root()), 2);
}

// Depth is bounded by memory only: a chain of 10,000 parts decodes over a
// tree as deep, is committed (the old chain freed) and encodes back to the
// same bytes, on a stack far too small for a walk that recursed once per level.
TEST(ModFile, TenThousandDeepChainDecodesAndEncodesOnASmallStack) {
    FreshDocument doc;
    const std::string img = ChainImage(10000);
    AddChain(doc.root(), 9999);
    RunOnSmallStack([&] {
        int released = 0;
        ASSERT_EQ(Load(img, nullptr, &released), ModError::None);
        EXPECT_EQ(released, 9999);
        EXPECT_EQ(TreeDepth(doc.root()), 10000);
        EXPECT_TRUE(ModEncode(&Cha, doc.root()) == img);
    });
}
