// Kavconv's readers and writer: the output byte for byte, the part list's
// edge cases, and conversions that must not carry anything over.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "conv.h"
#include "conv_fixture.h"
#include "conv_io.h"

using namespace convtest;

namespace {

// Each test starts from a reset converter whose working folder is a fresh temporary directory, so
// the globals one test sets cannot reach another.
class ConvFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        kavconv::ConvReset();
        kavconv::CurrentPath = dir.path();
    }
    // `name` in the temporary folder; an absolute name (a device) as it is.
    QString Path(const char* name) const {
        // A leading slash marks an absolute path such as /dev/zero, which is used as it is. Any
        // other name is placed in the temporary folder.
        return name[0] == '/' ? QString::fromUtf8(name) : dir.filePath(QString::fromUtf8(name));
    }

    // Runs the three steps of "合成" on files in the temporary folder.
    bool Convert(const char* motion, const char* parts, const char* out, QString* why) {
        kavconv::textFullFileName = Path(motion);
        kavconv::prtFullFileName = Path(parts);
        kavconv::FullFileName = Path(out);
        kavconv::FileName = QFileInfo(Path(out)).fileName();
        // The steps run in order and stop at the first failure. `why` then holds that step's
        // reason and FileSave never runs, which is how a refused read leaves no output.
        return kavconv::TextRead(why) && kavconv::PrtRead(why) && kavconv::FileSave(why);
    }

    QTemporaryDir dir;
};

TEST_F(ConvFiles, OutputHoldsEveryLegacyFieldInTheFixedTree) {
    // Bytes after the 100 blocks are not motion data; an 18th list line is unused.
    ASSERT_TRUE(WriteBytes(Path("m.txt"), DistinctLegacy() + QByteArray(37, '\x7f')));
    ASSERT_TRUE(WriteBytes(Path("p.prt"), NumberedPartList() + "line18.x\n"));
    QString why;
    ASSERT_TRUE(Convert("m.txt", "p.prt", "out.mod", &why)) << why.toStdString();
    QByteArray f = ReadBytes(Path("out.mod"));
    ASSERT_EQ(f.size(), kOutputBytes);

    // The header is 255 bytes: the eight-letter tag followed by zero padding. Right after it, at
    // offset 255, a 4-byte int holds the record count, 18.
    QByteArray header(255, '\0');
    std::memcpy(header.data(), "zamoriko", 8);
    EXPECT_EQ(f.left(255), header);
    EXPECT_EQ(IntAt(f, 255), 18);

    for (int r = 0; r < 18; ++r) {
        SCOPED_TRACE("record " + std::to_string(r));
        const TreeRow& row = kTree[r];
        const int p = row.part;
        // Records start at 259 (the 255-byte header plus the 4-byte count) and lie kRecord bytes
        // apart.
        const qsizetype rec = 259 + qsizetype(r) * kRecord;
        int bad = 0;  // keep the failure output short: count mismatching fields
        // Each record has 200 slots of 80 bytes: 16 matrix floats, then a 3-float offset at +64,
        // then a speed at +76. Slots 0-99 come from the legacy blocks, and slots 100-199 must be
        // identity with zero offset and speed. For example, slot 3 of record 1 starts at 259 +
        // kRecord + 240.
        for (int n = 0; n < 200; ++n) {
            qsizetype s = rec + qsizetype(n) * 80;
            for (int i = 0; i < 16; ++i) {
                // The indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix stored row by row.
                float want = n < 100 ? Value(n, p, i) : (i % 5 == 0 ? 1.0f : 0.0f);
                bad += FloatAt(f, s + 4 * i) != want;
            }
            for (int k = 0; k < 3; ++k)
                bad += FloatAt(f, s + 64 + 4 * k) != (n < 100 ? Value(n, p, 16 + k) : 0.0f);
            bad += FloatAt(f, s + 76) != (n < 100 ? Speed(n) : 0.0f);
        }
        EXPECT_EQ(bad, 0);
        // Right after the 200 slots (200 × 80 = 16000 bytes) comes a 3-float vector taken from
        // block 99, fields 19-21.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(FloatAt(f, rec + 16000 + 4 * k), Value(99, p, 19 + k));

        // The name sits at +16012 and the mesh path at +16267, each 255 bytes. strlen stops at the
        // first zero, and everything after it must be zero too.
        QByteArray name = f.mid(rec + 16012, 255), xname = f.mid(rec + 16267, 255);
        EXPECT_EQ(FromCp932(name.constData(), std::strlen(name.constData())), row.name);
        EXPECT_EQ(name.mid(qsizetype(std::strlen(name.constData()))),
                  QByteArray(255 - std::strlen(name.constData()), '\0'));
        // Part 0 has no list line, so its mesh path is empty. Every other part gets the list line
        // carrying its part number.
        QByteArray wantX = p == 0 ? QByteArray() : LinePath(p);
        EXPECT_EQ(xname, wantX + QByteArray(255 - wantX.size(), '\0'));

        // The three ints after the names are only checked for being nonzero, which must match
        // whether the tree gives the record a parent, a child or a sibling.
        EXPECT_EQ(IntAt(f, rec + 16522) != 0, row.parentRecord >= 0);
        EXPECT_EQ(IntAt(f, rec + 16526) != 0, row.child != 0);
        EXPECT_EQ(IntAt(f, rec + 16530) != 0, row.sibling != 0);
    }
}

// Converting the same inputs twice, here with CR LF line ends, must give identical bytes, so
// nothing in the output may vary from run to run.
TEST_F(ConvFiles, ConvertingTwiceGivesTheSameFile) {
    ASSERT_TRUE(WriteBytes(Path("m.txt"), DistinctLegacy()));
    ASSERT_TRUE(WriteBytes(Path("p.prt"), NumberedPartList("\r\n")));
    QString why;
    ASSERT_TRUE(Convert("m.txt", "p.prt", "a.mod", &why));
    ASSERT_TRUE(Convert("m.txt", "p.prt", "b.mod", &why));
    EXPECT_EQ(ReadBytes(Path("a.mod")), ReadBytes(Path("b.mod")));
}

// A second conversion in the same run must show nothing of the first one.
TEST_F(ConvFiles, LaterConversionKeepsNothingOfAnEarlierOne) {
    ASSERT_TRUE(WriteBytes(Path("m.txt"), DistinctLegacy()));
    ASSERT_TRUE(WriteBytes(Path("p.prt"), NumberedPartList()));
    // zero.txt is all zeros, and two.prt has two lines with no final break. Any value or name
    // surviving from m.txt or the 17-line list would therefore show up in second.mod.
    ASSERT_TRUE(WriteBytes(Path("zero.txt"), QByteArray(kLegacyBytes, '\0')));
    ASSERT_TRUE(WriteBytes(Path("two.prt"), "a.x\nb.x"));
    QString why;
    ASSERT_TRUE(Convert("m.txt", "p.prt", "first.mod", &why));
    // A refused read in between must not leave the first file's data behind either.
    EXPECT_FALSE(Convert("missing.txt", "p.prt", "never.mod", &why));
    ASSERT_TRUE(Convert("zero.txt", "two.prt", "second.mod", &why));

    // A converter reset from scratch gives the reference that second.mod must equal.
    kavconv::ConvReset();
    kavconv::CurrentPath = dir.path();
    ASSERT_TRUE(Convert("zero.txt", "two.prt", "fresh.mod", &why));
    EXPECT_EQ(ReadBytes(Path("second.mod")), ReadBytes(Path("fresh.mod")));
    EXPECT_FALSE(QFile::exists(Path("never.mod")));
}

TEST_F(ConvFiles, RefusalsNameTheFileAndWriteNothing) {
    ASSERT_TRUE(WriteBytes(Path("m.txt"), DistinctLegacy()));
    ASSERT_TRUE(WriteBytes(Path("short.txt"), DistinctLegacy().left(kLegacyBytes - 1)));
    ASSERT_TRUE(WriteBytes(Path("empty.txt"), QByteArray()));
    ASSERT_TRUE(WriteBytes(Path("p.prt"), NumberedPartList()));
    // mkpath turns taken.mod, sub.txt and sub.prt into folders, so reading from them or saving
    // over them must be refused.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out/taken.mod")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub.txt")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub.prt")));
    struct Case {
        const char *motion, *parts, *out;
        std::vector<const char*> inMessage;
    } cases[] = {
        {"missing.txt", "p.prt", "out/a.mod", {"missing.txt", "開けません"}},
        {"sub.txt", "p.prt", "out/a.mod", {"sub.txt", "開けません"}},
        {"short.txt", "p.prt", "out/a.mod", {"short.txt", "158799", "158800"}},
        {"empty.txt", "p.prt", "out/a.mod", {"empty.txt", "158800"}},
        {"m.txt", "missing.prt", "out/a.mod", {"missing.prt", "開けません"}},
        {"m.txt", "sub.prt", "out/a.mod", {"sub.prt", "開けません"}},
        {"m.txt", "p.prt", "nofolder/a.mod", {"a.mod", "保存できません"}},
        {"m.txt", "p.prt", "out/taken.mod", {"taken.mod", "保存できません"}},
    };
    // Comparing the out listing after every case shows that a refusal leaves neither a partial
    // file nor a temporary one.
    QStringList before = Entries(Path("out"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.motion) + " " + c.parts + " -> " + c.out);
        QString why;
        EXPECT_FALSE(Convert(c.motion, c.parts, c.out, &why));
        for (const char* part : c.inMessage)
            EXPECT_TRUE(why.contains(QString::fromUtf8(part))) << why.toStdString();
        EXPECT_EQ(Entries(Path("out")), before);
        // The save must not create a folder that is missing from the target path.
        EXPECT_FALSE(QFile::exists(Path("nofolder")));
    }
}

// Part list lines as they arrive in pname.
struct ListCase {
    const char* what;
    QByteArray file;
    std::vector<std::pair<int, QByteArray>> names;  // entries that are not empty
};

QByteArray Repeat(const QByteArray& unit, int times) { return unit.repeated(times); }

TEST_F(ConvFiles, PartListLinesBecomeNames) {
    const QByteArray kao = "\x8A\xE7";  // 顔 in CP932
    // Only the nonempty entries are listed, and the rest must come out empty. Fields are 255
    // bytes, so 254 bytes of text fit. 'a' plus 127 two-byte characters would be 255 bytes, so 126
    // are kept (253 bytes) rather than splitting one. 127 two-byte characters alone make exactly
    // 254.
    const ListCase cases[] = {
        {"LF and a last line without break", "a.x\nb.x\nc.x", {{0, "a.x"}, {1, "b.x"}, {2, "c.x"}}},
        {"CR LF", "a.x\r\nb.x\r\n", {{0, "a.x"}, {1, "b.x"}}},
        {"empty lines keep the numbering", "\n\nc.x\n", {{2, "c.x"}}},
        {"a lone CR is part of the path", "a\rb.x\n", {{0, "a\rb.x"}}},
        {"lines 18 and later are ignored", NumberedPartList() + "line18.x\nline19.x\n",
         [] {
             // The fixture's numbered list puts line k+1 into entry k for all 17 entries.
             std::vector<std::pair<int, QByteArray>> v;
             for (int k = 0; k < 17; ++k) v.push_back({k, LinePath(k + 1)});
             return v;
         }()},
        {"a long line is cut at 254 bytes, the next keeps its number",
         Repeat("a", 300) + "\nb.x\n",
         {{0, Repeat("a", 254)}, {1, "b.x"}}},
        {"a line of exactly 254 bytes with CR LF",
         Repeat("a", 254) + "\r\nb.x\r\n",
         {{0, Repeat("a", 254)}, {1, "b.x"}}},
        {"a long CP932 line is not cut inside a character",
         "a" + Repeat(kao, 200) + "\nb.x\n",
         {{0, "a" + Repeat(kao, 126)}, {1, "b.x"}}},
        {"a CP932 list is taken as it is",
         kao + ".x\r\n" + "\x83\x70\x81\x5B\x83\x63\\" + kao + ".x\n",
         {{0, kao + ".x"}, {1, "\x83\x70\x81\x5B\x83\x63\\" + kao + ".x"}}},
        {"UTF-8 becomes CP932",
         "パーツ/顔.x\nb.x\n",
         {{0, "\x83\x70\x81\x5B\x83\x63/" + kao + ".x"}, {1, "b.x"}}},
        {"a UTF-8 byte order mark is dropped",
         "\xEF\xBB\xBF"
         "a.x\n顔.x\n",
         {{0, "a.x"}, {1, kao + ".x"}}},
        {"a long UTF-8 line is cut on its CP932 form",
         Repeat("顔", 200) + "\nb.x\n",
         {{0, Repeat(kao, 127)}, {1, "b.x"}}},
        // Each line is judged alone: the second is not CP932 (it ends in a lead byte).
        {"overlong UTF-8 forms are no UTF-8",
         "\xC0\xAF"
         "a\nb\xE3\x81\x82\n",
         {{0,
           "\xC0\xAF"
           "a"},
          {1, "b\x82\xA0"}}},
        {"a zero byte ends the path", QByteArray("a.x\0junk\nb.x\n", 13), {{0, "a.x"}, {1, "b.x"}}},
        {"an empty list gives no meshes", "", {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBytes(Path("p.prt"), c.file));
        // Names from an earlier list must not survive.
        std::memset(kavconv::pname, 'z', sizeof kavconv::pname);
        kavconv::prtFullFileName = Path("p.prt");
        QString why;
        ASSERT_TRUE(kavconv::PrtRead(&why)) << why.toStdString();
        std::vector<QByteArray> want(18);
        for (const auto& [k, name] : c.names) want[k] = name;
        for (int k = 0; k < 18; ++k) {
            const char* field = kavconv::pname[k];
            // strnlen stops at 255, so a field without a terminator still compares instead of
            // running past. Byte 254 must always be the terminator.
            EXPECT_EQ(QByteArray(field, qsizetype(strnlen(field, 255))), want[k]) << "entry " << k;
            EXPECT_EQ(field[254], '\0') << "entry " << k;
        }
    }
}

TEST_F(ConvFiles, UtfEightPathWithoutShiftJisFormIsRefused) {
    // Hangul has no CP932 form; cutting it away would point the part at another file.
    ASSERT_TRUE(WriteBytes(Path("p.prt"), "a.x\n\xED\x95\x9C.x\n"));
    kavconv::prtFullFileName = Path("p.prt");
    QString why;
    EXPECT_FALSE(kavconv::PrtRead(&why));
    EXPECT_TRUE(why.contains(QStringLiteral("p.prt"))) << why.toStdString();
    // The refusal names the offending line by its number, here the second.
    EXPECT_TRUE(why.contains(QStringLiteral("2行目"))) << why.toStdString();
    // ... unless it lies beyond the 254 bytes that are kept.
    ASSERT_TRUE(WriteBytes(Path("p.prt"), Repeat("a", 254) + "\xED\x95\x9C.x\n"));
    EXPECT_TRUE(kavconv::PrtRead(&why)) << why.toStdString();
}

// ---------------------------------------------------------------------------
// Part lists read two ways: CP932 kept as written, UTF-8 converted and told.

// CP932 of the UTF-8 `text`, by iconv, independently of the converter.
QByteArray Sjis(const char* text) {
    // iconv converts the expected names independently of the converter under test.
    iconv_t cd = iconv_open("CP932", "UTF-8");
    // No character takes more bytes in CP932 than in UTF-8, so twice the input length is ample
    // room.
    std::string out(std::strlen(text) * 2 + 4, '\0');
    char* in = const_cast<char*>(text);
    char* o = out.data();
    size_t inLeft = std::strlen(text), outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // A failed conversion returns a marker that no stored name can equal, so the case fails
    // visibly.
    if (r == static_cast<size_t>(-1)) return "<no CP932>";
    return QByteArray(out.data(), qsizetype(out.size() - outLeft));
}

TEST_F(ConvFiles, PartListLineIsKeptUnlessOnlyItsUtfEightReadingNamesAFile) {
    // "ﾎｱ" in CP932 is the bytes of "α" in UTF-8; "ﾊｲ" is valid UTF-8 without a
    // CP932 form; "あい" in UTF-8 is also valid CP932 ("縺ゅ＞").
    const QByteArray hoa = "\xCE\xB1", hai = "\xCA\xB2";
    struct Case {
        const char* what;
        QByteArray line;
        std::vector<const char*> files;  // UTF-8 names, from the list's folder
        // `stored` is the bytes expected in entry 1. `reported` says whether prtConverted must
        // hold exactly one record for that line.
        QByteArray stored;
        bool reported;
    } cases[] = {
        {"ﾎｱ stays when nothing is there", "parts/" + hoa + ".x", {}, "parts/" + hoa + ".x", false},
        {"ﾎｱ stays when its file is there",
         "parts/" + hoa + ".x",
         {"parts/ﾎｱ.x"},
         "parts/" + hoa + ".x",
         false},
        {"ﾎｱ is read as α when only parts/α.x is there",
         "parts/" + hoa + ".x",
         {"parts/α.x"},
         "parts/" + Sjis("α") + ".x",
         true},
        {"ﾎｱ stays when both files are there",
         "parts/" + hoa + ".x",
         {"parts/ﾎｱ.x", "parts/α.x"},
         "parts/" + hoa + ".x",
         false},
        {"ﾊｲ stays: its UTF-8 reading has no CP932 form", hai + ".x", {"ʲ.x"}, hai + ".x", false},
        {"a UTF-8 Japanese path is converted", "パーツ/顔.x", {}, Sjis("パーツ/顔.x"), true},
        {"both readings, the UTF-8 file is there", "あい.x", {"あい.x"}, Sjis("あい.x"), true},
        {"both readings, the CP932 file is there", "あい.x", {"縺ゅ＞.x"}, "あい.x", false},
        {"both readings, found as the editor finds it: backslashes, any letter case",
         "PARTS\\あい.X",
         {"parts/あい.x"},
         Sjis("PARTS\\あい.X"),
         true},
    };
    // Each case gets its own folder, so one case's files cannot decide another's. The line under
    // test is always second, after a plain a.x.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir list;
        ASSERT_TRUE(list.isValid());
        for (const char* f : c.files) {
            const QString path = list.filePath(QString::fromUtf8(f));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            // Only whether the file exists matters to the lookup.
            ASSERT_TRUE(WriteBytes(path, "xof "));
        }
        // The CR LF ending checks that the break is removed before the line is judged.
        ASSERT_TRUE(WriteBytes(list.filePath(QStringLiteral("p.prt")), "a.x\n" + c.line + "\r\n"));
        kavconv::prtFullFileName = list.filePath(QStringLiteral("p.prt"));
        QString why;
        ASSERT_TRUE(kavconv::PrtRead(&why)) << why.toStdString();
        EXPECT_EQ(QByteArray(kavconv::pname[1]), c.stored);
        EXPECT_EQ(QByteArray(kavconv::pname[0]), QByteArray("a.x"));
        // Only a line stored in its UTF-8 reading is reported. Lines kept as written add nothing.
        ASSERT_EQ(kavconv::prtConverted.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(kavconv::prtConverted[0].line, 2);
            EXPECT_EQ(kavconv::prtConverted[0].text, QString::fromUtf8(c.line));
        }
    }
}

TEST_F(ConvFiles, BothReadingsAreLookedForFromTheListsFolderAndTheStartDirectory) {
    // dir is the start directory; the list sits in a folder of its own.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lists/sub")));
    ASSERT_TRUE(WriteBytes(Path("あい.x"), "xof "));
    ASSERT_TRUE(WriteBytes(Path("lists/sub/いう.x"), "xof "));
    ASSERT_TRUE(WriteBytes(Path("lists/p.prt"), "あい.x\nsub/いう.x\nsub/あい.x\n"));
    kavconv::prtFullFileName = QStringLiteral("lists/p.prt");  // relative to the start directory
    QString why;
    ASSERT_TRUE(kavconv::PrtRead(&why)) << why.toStdString();
    EXPECT_EQ(QByteArray(kavconv::pname[0]), Sjis("あい.x"));
    EXPECT_EQ(QByteArray(kavconv::pname[1]), Sjis("sub/いう.x"));
    EXPECT_EQ(QByteArray(kavconv::pname[2]), QByteArray("sub/あい.x"));
    // The two lines whose UTF-8 reading found a file are reported, with line numbers counted from
    // 1.
    ASSERT_EQ(kavconv::prtConverted.size(), 2u);
    EXPECT_EQ(kavconv::prtConverted[0].line, 1);
    EXPECT_EQ(kavconv::prtConverted[1].line, 2);
}

TEST_F(ConvFiles, ByteOrderMarkMakesUtfEightTheReadingWhenNoFileDecides) {
    ASSERT_TRUE(WriteBytes(Path("p.prt"),
                           "\xEF\xBB\xBF"
                           "あい.x\nparts/\xCE\xB1.x\n"));
    kavconv::prtFullFileName = Path("p.prt");
    QString why;
    // With the byte order mark and no files present, both lines take their UTF-8 reading. That
    // includes the α line, which without a mark and without files stays as written.
    ASSERT_TRUE(kavconv::PrtRead(&why)) << why.toStdString();
    EXPECT_EQ(QByteArray(kavconv::pname[0]), Sjis("あい.x"));
    EXPECT_EQ(QByteArray(kavconv::pname[1]), "parts/" + Sjis("α") + ".x");
    EXPECT_EQ(kavconv::prtConverted.size(), 2u);
}

// ---------------------------------------------------------------------------
// Only regular files are read, each reader within its ceiling.

TEST_F(ConvFiles, InputsThatAreNoRegularFilesOrTooLargeAreRefusedAtOnce) {
    ASSERT_TRUE(WriteBytes(Path("m.txt"), DistinctLegacy()));
    ASSERT_TRUE(WriteBytes(Path("p.prt"), NumberedPartList()));
    // A named pipe has no size and could block a reader, so it must be refused because of its file
    // type alone.
    ASSERT_EQ(::mkfifo(Path("fifo").toLocal8Bit().constData(), 0600), 0);
    // The ceiling itself is accepted: 17 lines and padding after them.
    QByteArray atCeiling = NumberedPartList();
    // Pads with spaces to exactly kPartListMaxBytes, and the padding forms an 18th line that is
    // ignored. big.prt is one byte longer.
    atCeiling += QByteArray(qsizetype(kavconv::kPartListMaxBytes) - atCeiling.size(), ' ');
    ASSERT_TRUE(WriteBytes(Path("ceiling.prt"), atCeiling));
    ASSERT_TRUE(WriteBytes(Path("big.prt"), atCeiling + "x"));
    struct Case {
        const char *motion, *parts;
        std::vector<const char*> inMessage;  // empty: converts
    } cases[] = {
        {"fifo", "p.prt", {"fifo", "普通のファイルではありません"}},
        {"/dev/zero", "p.prt", {"/dev/zero", "普通のファイルではありません"}},
        {"m.txt", "fifo", {"fifo", "普通のファイルではありません"}},
        {"m.txt", "/dev/zero", {"/dev/zero", "普通のファイルではありません"}},
        {"m.txt", "big.prt", {"big.prt", "大きすぎます", "1 MB"}},
        {"m.txt", "ceiling.prt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.motion) + " " + c.parts);
        QString why;
        // A case must convert exactly when it lists no message fragments.
        const bool ok = Convert(c.motion, c.parts, "out.mod", &why);
        EXPECT_EQ(ok, c.inMessage.empty()) << why.toStdString();
        for (const char* part : c.inMessage)
            EXPECT_TRUE(why.contains(QString::fromUtf8(part))) << why.toStdString();
        // Removes the output so that every case starts without out.mod.
        QFile::remove(Path("out.mod"));
    }
}

// ---------------------------------------------------------------------------
// Saving: through links, never over what is not a regular file, no temporary
// file left behind.

// Failing writes put in place of write(2).
ssize_t WriteHalfThenFail(int fd, const void* buf, size_t n, int err) {
    // The first call with more than one byte writes half and succeeds, and the next call fails
    // with `err` and resets. A 1000-byte save therefore gets 500 written, then a failure.
    static thread_local bool first = true;
    if (first && n > 1) {
        first = false;
        return ::write(fd, buf, n / 2);
    }
    first = true;
    errno = err;
    return -1;
}
// Each wrapper fixes the errno that the save must turn into its reason.
ssize_t DiskFull(int fd, const void* buf, size_t n) { return WriteHalfThenFail(fd, buf, n, ENOSPC); }
ssize_t QuotaFull(int fd, const void* buf, size_t n) { return WriteHalfThenFail(fd, buf, n, EDQUOT); }
ssize_t IoError(int fd, const void* buf, size_t n) { return WriteHalfThenFail(fd, buf, n, EIO); }
// Kills its own process after writing half, leaving the partial temporary file for the parent to
// find.
ssize_t KilledHalfWay(int fd, const void* buf, size_t n) {
    ::write(fd, buf, n / 2);
    ::raise(SIGKILL);
    return -1;
}

// A save that stops half-way until it is killed, telling the test when it has
// got there through this pipe.
int halfWayPipe[2] = {-1, -1};
// After half the data it writes one byte to the pipe, telling the parent the temporary file
// exists, then waits until it is killed.
ssize_t StopsHalfWay(int fd, const void* buf, size_t n) {
    ::write(fd, buf, n / 2);
    ::write(halfWayPipe[1], "x", 1);
    for (;;) ::pause();
}

// SetUp reads both inputs once and keeps BuildChoreography's bytes as `expected`, so each test
// varies only the save.
class ConvSave : public ConvFiles {
protected:
    void SetUp() override {
        ConvFiles::SetUp();
        ASSERT_TRUE(WriteBytes(Path("m.txt"), DistinctLegacy()));
        ASSERT_TRUE(WriteBytes(Path("p.prt"), NumberedPartList()));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
        QString why;
        kavconv::textFullFileName = Path("m.txt");
        kavconv::prtFullFileName = Path("p.prt");
        ASSERT_TRUE(kavconv::TextRead(&why) && kavconv::PrtRead(&why)) << why.toStdString();
        expected = QByteArray::fromStdString(kavconv::BuildChoreography());
    }
    // Restores the default writer, so a failing one set by a test cannot affect later tests.
    void TearDown() override { kavconv::SetWriteFunction(nullptr); }
    bool Save(const QString& path, QString* why) {
        kavconv::FullFileName = path;
        kavconv::FileName = QFileInfo(path).fileName();
        return kavconv::FileSave(why);
    }
    QByteArray expected;
};

TEST_F(ConvSave, SavesThroughASymbolicLinkToItsTarget) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    ASSERT_TRUE(WriteBytes(Path("real/dance.mod"), "old"));
    // A link's target is resolved from the link's own folder, so out/link.mod points at
    // real/dance.mod.
    ASSERT_EQ(::symlink("../real/dance.mod", Path("out/link.mod").toLocal8Bit().constData()), 0);
    // A link to a file not there yet creates it.
    ASSERT_EQ(::symlink("../real/new.mod", Path("out/new.mod").toLocal8Bit().constData()), 0);
    for (const char* link : {"out/link.mod", "out/new.mod"}) {
        SCOPED_TRACE(link);
        QString why;
        ASSERT_TRUE(Save(Path(link), &why)) << why.toStdString();
        EXPECT_TRUE(QFileInfo(Path(link)).isSymLink());
        EXPECT_EQ(ReadBytes(Path(link)), expected);
    }
    EXPECT_EQ(ReadBytes(Path("real/dance.mod")), expected);
    // Saving through the links writes into real/ and adds nothing beside the links in out/.
    EXPECT_EQ(Entries(Path("real")), (QStringList{QStringLiteral("dance.mod"), QStringLiteral("new.mod")}));
    EXPECT_EQ(Entries(Path("out")), (QStringList{QStringLiteral("link.mod"), QStringLiteral("new.mod")}));
}

TEST_F(ConvSave, TargetThatIsNoRegularFileIsRefusedBeforeWriting) {
    ASSERT_EQ(::mkfifo(Path("out/pipe.mod").toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(::symlink("pipe.mod", Path("out/to-pipe.mod").toLocal8Bit().constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out/folder.mod")));
    // The link points at itself.
    ASSERT_EQ(::symlink("loop.mod", Path("out/loop.mod").toLocal8Bit().constData()), 0);
    struct Case {
        const char* target;
        const char* reason;
    } cases[] = {
        {"out/pipe.mod", "普通のファイルではありません"},
        {"out/to-pipe.mod", "普通のファイルではありません"},
        {"out/folder.mod", "同じ名前のフォルダがあります"},
        {"out/loop.mod", "シンボリックリンクが循環しています"},
    };
    const QStringList before = Entries(Path("out"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        QString why;
        EXPECT_FALSE(Save(Path(c.target), &why));
        EXPECT_TRUE(why.contains(QFileInfo(Path(c.target)).fileName())) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        // Refusing before writing means no temporary file appears in out/.
        EXPECT_EQ(Entries(Path("out")), before);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(Path("out/pipe.mod").toLocal8Bit().constData(), &st), 0);
    // The pipe is still a pipe, so the save did not replace it with a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ConvSave, WriteFailureSaysWhyAndKeepsTheOldFile) {
    ASSERT_TRUE(WriteBytes(Path("out/dance.mod"), "old"));
    struct Case {
        kavconv::WriteFunction write;
        const char* reason;
    } cases[] = {
        {DiskFull, "ディスクの空き容量が足りません。"},
        {QuotaFull, "ディスクの空き容量が足りません。"},
        {IoError, "入出力エラー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        kavconv::SetWriteFunction(c.write);
        QString why;
        EXPECT_FALSE(Save(Path("out/dance.mod"), &why));
        EXPECT_TRUE(why.contains(QStringLiteral("dance.mod"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        // After each failure the old content is intact, and no temporary file remains beside it.
        EXPECT_EQ(ReadBytes(Path("out/dance.mod")), QByteArray("old"));
        EXPECT_EQ(Entries(Path("out")), QStringList{QStringLiteral("dance.mod")});
    }
}

TEST_F(ConvSave, ReplacingAFileKeepsItsMode) {
    ASSERT_TRUE(WriteBytes(Path("out/dance.mod"), "old"));
    // The replaced file must keep this mode rather than get the mode of a newly created file.
    ASSERT_EQ(::chmod(Path("out/dance.mod").toLocal8Bit().constData(), 0640), 0);
    QString why;
    ASSERT_TRUE(Save(Path("out/dance.mod"), &why)) << why.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(Path("out/dance.mod").toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(Path("out/dance.mod")), expected);
}

TEST_F(ConvSave, TargetNamesUpToTheLongestTheFileSystemTakesSave) {
    // Even with target names up to 255 bytes the save works, so the temporary name cannot be built
    // by lengthening the target's name.
    for (int length : {251, 254, 255}) {
        SCOPED_TRACE(length);
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".mod");
        QString why;
        ASSERT_TRUE(Save(dir.filePath(QStringLiteral("out/") + name), &why)) << why.toStdString();
        EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("out/") + name)), expected);
        EXPECT_EQ(Entries(Path("out")), QStringList{name});
        QFile::remove(dir.filePath(QStringLiteral("out/") + name));
    }
}

// The hidden temporary files in `folder`.
QStringList Temps(const QString& folder) {
    QStringList temps;
    for (const QString& e : Entries(folder))
        if (e.startsWith(QStringLiteral(".kavelin-")) && e.endsWith(QStringLiteral(".tmp"))) temps << e;
    return temps;
}

TEST_F(ConvSave, KilledSaveLeavesATemporaryFileThatTheNextSaveOfThatTargetRemoves) {
    ASSERT_TRUE(WriteBytes(Path("out/a.mod"), "old a"));
    // Two saves killed half-way, of two targets in one folder.
    for (const char* target : {"out/a.mod", "out/b.mod"}) {
        // Each save runs in a child process, so its SIGKILL leaves the test process alive.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            kavconv::SetWriteFunction(KilledHalfWay);
            QString why;
            Save(Path(target), &why);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Only a death by SIGKILL shows that the child really stopped in the middle of writing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    const QStringList left = Temps(Path("out"));
    ASSERT_EQ(left.size(), 2);
    // The name does not grow with the target's.
    EXPECT_EQ(left[0].size(), left[1].size());
    EXPECT_EQ(ReadBytes(Path("out/a.mod")), QByteArray("old a"));
    EXPECT_FALSE(QFile::exists(Path("out/b.mod")));

    QString why;
    // Saving a.mod removes a.mod's leftover and must leave b.mod's alone.
    ASSERT_TRUE(Save(Path("out/a.mod"), &why)) << why.toStdString();
    EXPECT_EQ(ReadBytes(Path("out/a.mod")), expected);
    // Only b.mod's leftover is still there, for b.mod's next save.
    const QStringList after = Temps(Path("out"));
    ASSERT_EQ(after.size(), 1);
    ASSERT_TRUE(Save(Path("out/b.mod"), &why)) << why.toStdString();
    EXPECT_TRUE(Temps(Path("out")).isEmpty());
    EXPECT_EQ(Entries(Path("out")), (QStringList{QStringLiteral("a.mod"), QStringLiteral("b.mod")}));
}

TEST_F(ConvSave, TemporaryFileOfASaveStillRunningIsLeftAlone) {
    // The pipe lets the child tell the parent when its temporary file is half written.
    ASSERT_EQ(::pipe(halfWayPipe), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        kavconv::SetWriteFunction(StopsHalfWay);
        QString why;
        Save(Path("out/a.mod"), &why);
        ::_exit(0);
    }
    char c;
    // Blocks until the child has reached the half-way point.
    ASSERT_EQ(::read(halfWayPipe[0], &c, 1), 1);
    const QStringList running = Temps(Path("out"));
    ASSERT_EQ(running.size(), 1);

    QString why;
    // A second save of the same target succeeds while the first is still running, and leaves the
    // running save's temporary file in place.
    EXPECT_TRUE(Save(Path("out/a.mod"), &why)) << why.toStdString();
    EXPECT_EQ(ReadBytes(Path("out/a.mod")), expected);
    EXPECT_EQ(Temps(Path("out")), running);

    // Once that save is dead, its temporary file is a leftover.
    ::kill(pid, SIGKILL);
    int status = 0;
    // Once the child is reaped, its temporary file counts as a leftover, and the next save of
    // a.mod removes it.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(halfWayPipe[0]);
    ::close(halfWayPipe[1]);
    EXPECT_TRUE(Save(Path("out/a.mod"), &why)) << why.toStdString();
    EXPECT_TRUE(Temps(Path("out")).isEmpty());
}

}  // namespace
