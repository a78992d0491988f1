// Kavconv running out of memory: every allocation of a conversion fails in
// turn, and each time the conversion is refused with a reason (or still
// succeeds), never ends the program, and leaves no half-written file.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <cstdlib>
#include <new>
#include <string>

#include "conv.h"
#include "conv_fixture.h"

using namespace convtest;

namespace {
// Allocations left before the one that fails; negative: none fails.
long allocationsBeforeFailure = -1;
bool failed = false;
}  // namespace

// Replaced for the whole test program, Qt's own allocations included.
void* operator new(std::size_t n) {
    if (allocationsBeforeFailure == 0) {
        allocationsBeforeFailure = -1;
        failed = true;
        throw std::bad_alloc();
    }
    if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(ConvMemory, EveryAllocationFailingInTurnIsARefusalWithNothingHalfWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out/dance.mod"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("m.txt")), DistinctLegacy()));
    // A list that takes every way through the decoding: kept, converted, both readings.
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("p.prt")), "a.x\nparts/\xCE\xB1.x\n顔.x\nあい.x\n"));
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("あい.x")), "xof "));
    ASSERT_TRUE(WriteBytes(out, "old"));

    // Which of the three steps refused: the legacy file, the list, the save.
    QSet<QString> refusedBy;
    for (long k = 0;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        kavconv::ConvReset();
        kavconv::CurrentPath = dir.path();
        kavconv::textFullFileName = QStringLiteral("m.txt");
        kavconv::prtFullFileName = QStringLiteral("p.prt");
        kavconv::FullFileName = out;
        kavconv::FileName = QStringLiteral("dance.mod");
        QString why;
        failed = false;
        allocationsBeforeFailure = k;
        bool ok = false;
        try {
            ok = kavconv::TextRead(&why) && kavconv::PrtRead(&why) && kavconv::FileSave(&why);
        } catch (const std::bad_alloc&) {
            allocationsBeforeFailure = -1;
            FAIL() << "std::bad_alloc left the converter";
        }
        allocationsBeforeFailure = -1;
        const QByteArray now = ReadBytes(out);
        // The old file or the whole new one, and no temporary file beside it.
        EXPECT_TRUE(now == "old" || now.size() == kOutputBytes) << now.size();
        EXPECT_EQ(Entries(dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("dance.mod")});
        if (!ok) {
            EXPECT_TRUE(failed);
            for (const char* file : {"m.txt", "p.prt", "dance.mod"})
                if (why.contains(QString::fromUtf8(file))) refusedBy.insert(QString::fromUtf8(file));
            EXPECT_TRUE(why.contains(QStringLiteral("メモリが足りない")) ||
                        why.contains(QStringLiteral("開けません")) ||
                        why.contains(QStringLiteral("保存できません")))
                << why.toStdString();
        }
        if (!failed) {
            ASSERT_TRUE(ok) << why.toStdString();
            EXPECT_EQ(now.size(), kOutputBytes);
            break;
        }
        ASSERT_LT(k, 100000);
    }
    EXPECT_EQ(refusedBy,
              (QSet<QString>{QStringLiteral("m.txt"), QStringLiteral("p.prt"), QStringLiteral("dance.mod")}));
}

}  // namespace
