// Loading when memory runs out: whichever allocation fails, the load is a
// refusal with its reason and the open document stays bit for bit as it was.
// And what a load allocates follows what the file's header counts, never the
// file's size.
//
// This program replaces the global operator new to fail one chosen
// allocation and to count the bytes asked for.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "files/modfile.h"
#include "panels/file_commands.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "render/mod_load.h"
#include "tree_fixture.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gFailAt{0};      // the k-th allocation from now fails; 0 = none
std::atomic<size_t> gFailSize{0};  // only allocations of this size count towards gFailAt; 0 = all
std::atomic<long> gCount{0}, gCandidates{0};
std::atomic<size_t> gBytes{0}, gLargest{0};

void* Allocate(size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) {
        ++gCount;
        const size_t only = gFailSize.load();
        const long k = only == 0 || only == n ? ++gCandidates : 0;
        gBytes += n;
        size_t l = gLargest.load();
        while (n > l && !gLargest.compare_exchange_weak(l, n)) {
        }
        if (k == gFailAt.load()) throw std::bad_alloc();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

// Counts allocations while alive, and fails the k-th (k > 0) of them, or of
// those of `size` bytes.
struct Watch {
    explicit Watch(long failAt = 0, size_t size = 0) {
        gCount = gCandidates = 0;
        gBytes = 0;
        gLargest = 0;
        gFailSize = size;
        gFailAt = failAt;
        gCounting = true;
    }
    ~Watch() { gCounting = false; }
    bool Failed() const { return gFailAt > 0 && gCandidates >= gFailAt; }
};

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// The document as a file image and as the parts it is made of.
struct Snapshot {
    std::string bytes;
    std::vector<const MOTIONOBJ*> parts;
    explicit Snapshot(MOTIONOBJ* root) : bytes(ModEncode(&Cha, root)) {
        for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root)) parts.push_back(p);
    }
    bool operator==(const Snapshot&) const = default;
};

// Root, A (with B below it and C beside it): what is open while loading.
struct OpenDocument : FreshDocument {
    OpenDocument() {
        MOTIONOBJ* a = AddChild(root(), "A");
        AddChild(a, "B");
        AddChild(root(), "C");
        D3DXMatrixRotationX(&a->mSlotRot[3], 0.5f);
        Cha.Speed[7] = 0.25f;
    }
};

// A file of six parts in two levels, different from the open document.
std::string SixParts() {
    FreshDocument doc;
    for (const char* name : {"p", "q", "r"}) AddChild(AddChild(doc.root(), name), "leaf");
    Cha.Speed[0] = 0.125f;
    return ModEncode(&Cha, doc.root());
}

// Decodes the image and makes it the open document, as a reader of bytes does.
ModLoadResult FromBytes(const std::string& s) {
    ModLoadResult r;
    ModDecoder decoder;
    std::string why;
    const ModError e = ModDecode(reinterpret_cast<const unsigned char*>(s.data()), s.size(), &decoder, &why);
    ModCommit(&decoder, &Cha, nullptr, nullptr);
    r.error = e == ModError::None       ? ModLoadError::None
              : e == ModError::NoMemory ? ModLoadError::NoMemory
                                        : ModLoadError::Damaged;
    r.reason = QString::fromStdString(why);
    return r;
}

}  // namespace

// Every allocation of a load fails in turn: each time the load is refused
// with the reason and nothing changed, or (when the failure came too late to
// matter) the file is in. The last round fails nothing and loads.
TEST(ModFileMemory, AnyFailedAllocationLeavesTheDocumentAsItWas) {
    const std::string file = SixParts();
    const std::string rootOnly = [] {
        FreshDocument doc;
        Cha.Speed[1] = 0.5f;
        return ModEncode(&Cha, doc.root());
    }();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("six.mod"));
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(QStringToLocal(path), file, &why));

    const struct {
        const char* how;
        const std::string& loaded;
        std::function<ModLoadResult()> load;
    } ways[] = {
        {"more parts from bytes", file, [&] { return FromBytes(file); }},
        {"more parts from the file", file, [&] { return ReadModFile(path, &Cha); }},
        {"fewer parts from bytes", rootOnly, [&] { return FromBytes(rootOnly); }},
    };
    for (const auto& way : ways) {
        int refusals = 0;
        for (long k = 1;; ++k) {
            ASSERT_LT(k, 10000) << way.how;
            OpenDocument doc;
            const Snapshot before(doc.root());
            ModLoadResult r;
            bool failed;
            {
                Watch watch(k);
                r = way.load();
                failed = watch.Failed();
            }
            if (!failed) {
                EXPECT_EQ(r.error, ModLoadError::None) << way.how;
                EXPECT_TRUE(ModEncode(&Cha, doc.root()) == way.loaded) << way.how;
                break;
            }
            if (r.error == ModLoadError::None) {
                EXPECT_TRUE(ModEncode(&Cha, doc.root()) == way.loaded) << way.how << ", allocation " << k;
                continue;
            }
            ++refusals;
            EXPECT_EQ(r.error, ModLoadError::NoMemory) << way.how << ", allocation " << k;
            EXPECT_EQ(r.reason, QStringLiteral("メモリが足りないため読み込めません。"))
                << way.how << ", allocation " << k;
            EXPECT_TRUE(Snapshot(doc.root()) == before) << way.how << ", allocation " << k;
        }
        // At least the walk's stack and the part of the first record were refused.
        EXPECT_GE(refusals, 2) << way.how;
    }
}

// The editor's command says why, in its own words, and keeps the document.
TEST(ModFileMemory, TheEditorSaysMemoryRanOutAndKeepsTheDocument) {
    struct Recorder : Prompter {
        std::vector<QString> texts;
        int Message(const QString& text, const QString&, int) override {
            texts.push_back(text);
            return IDOK;
        }
    } prompter;
    SetPrompter(&prompter);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("six.mod"));
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(QStringToLocal(path), SixParts(), &why));
    OpenDocument doc;
    const Snapshot before(doc.root());
    std::memset(FileName, 0, sizeof FileName);
    std::strcpy(FileName, QFile::encodeName(path).constData());
    bool loaded;
    {
        Watch fourthPart(4, sizeof(MOTIONOBJ));
        loaded = LoadChosenFile(&Cha, true);
        EXPECT_TRUE(fourthPart.Failed());
    }
    SetPrompter(nullptr);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(prompter.texts,
              std::vector<QString>{
                  path + QStringLiteral("を開けませんでした。\nメモリが足りないため読み込めません。")});
    EXPECT_TRUE(Snapshot(doc.root()) == before);
}

// Huge sparse files: a count the ceiling refuses costs no more than the
// header, and a small count in a huge file reads only its records.
TEST(ModFileMemory, WhatALoadAllocatesFollowsTheHeaderNotTheFileSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string one = [] {
        FreshDocument doc;
        return ModEncode(&Cha, doc.root());
    }();
    auto sparse = [&](const char* name, int32_t count, uint64_t size) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        std::string head = one;
        std::memcpy(head.data() + kModHeaderSize, &count, 4);
        EXPECT_EQ(::write(fd, head.data(), head.size()), ssize_t(head.size()));
        EXPECT_EQ(::ftruncate(fd, off_t(size)), 0) << name;
        ::close(fd);
        return path;
    };
    const struct {
        const char* name;
        int32_t count;
        uint64_t size;
        ModLoadError error;
    } cases[] = {
        {"100000-parts.mod", 100000, kModRecordsStart + uint64_t(kModRecordSize) * 100000,
         ModLoadError::Damaged},
        {"forged-200GB.mod", 0x7fffffff, 200ull << 30, ModLoadError::Damaged},
        {"one-part-200GB.mod", 1, 200ull << 30, ModLoadError::None},
    };
    for (const auto& c : cases) {
        const QString path = sparse(c.name, c.count, c.size);
        OpenDocument doc;
        ModLoadResult r;
        size_t bytes, largest;
        {
            Watch watch;
            r = ReadModFile(path, &Cha);
            bytes = gBytes;
            largest = gLargest;
        }
        EXPECT_EQ(r.error, c.error) << c.name << ": " << r.reason.toStdString();
        // The records of one part and the part itself, with room to spare.
        EXPECT_LT(largest, 64u * 1024) << c.name;
        EXPECT_LT(bytes, 1024u * 1024) << c.name;
        QFile::remove(path);
    }
}
