// kavtool mod: dump, check, resave and fit-beats, run as a user would run
// them; the command line; names that must not reach a terminal raw; files that are
// refused before they are read; saves that respect the target.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "files/modfile.h"
#include "playback/beat_fit.h"
#include "playback/segment_steps.h"
#include "tree_fixture.h"

namespace {

// Result of one run of the tool: the exit code, or -1 when the process did not end normally, and
// everything it wrote to standard output and standard error.
struct ToolRun {
    int code;
    QByteArray out, err;
};

// `memoryLimit` (bytes, 0 = none) caps the address space of the run.
ToolRun Kavtool(const QStringList& args, rlim_t memoryLimit = 0) {
    // A fresh QProcess per run, so no state is carried from one command line to the next.
    QProcess p;
    if (memoryLimit)
        p.setChildProcessModifier([memoryLimit] {
            // The modifier runs in the child between fork and exec, so only the tool gets the cap;
            // soft and hard limits are equal, so the tool cannot raise it, and allocations past
            // the cap fail instead of succeeding.
            const rlimit lim{memoryLimit, memoryLimit};
            ::setrlimit(RLIMIT_AS, &lim);
        });
    p.start(QStringLiteral(KAVTOOL_PATH), args);
    // A run that blocks, for example on a FIFO, costs at most 60 seconds; if the tool is still
    // running then, the QProcess is destroyed on return, which kills it.
    p.waitForFinished(60000);
    // A crash reports CrashExit and becomes -1, so it can never pass for exit code 0, 1 or 2; the
    // output is read only after the wait, so each channel holds all that was printed.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Decodes each C string as UTF-8 into a QStringList, so command lines can be written as brace
// lists of literals.
QStringList Args(std::initializer_list<const char*> words) {
    QStringList l;
    for (const char* w : words) l << QString::fromUtf8(w);
    return l;
}

// Encodes a Qt path into the bytes that POSIX calls such as mkfifo, lstat, mknod and symlink take,
// the same encoding QFile uses for the path.
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

mode_t TypeOf(const QString& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link reports S_IFLNK rather than its target's
    // type; a path that does not exist gives 0, which no real file type equals.
    return ::lstat(Local(path).c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanLimitMemory = false;  // the sanitizer reserves terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The same rule for compilers that report the sanitizer through __has_feature instead of the GCC
// macro.
constexpr bool kCanLimitMemory = false;
#else
constexpr bool kCanLimitMemory = true;
#endif
#else
// A compiler with neither the macro nor __has_feature is taken to build without the sanitizer, so
// the cap applies.
constexpr bool kCanLimitMemory = true;
#endif

// The temporary folder is made for each test and removed, with everything in it, when the test
// ends, so files, FIFOs, devices and links of one test never reach another.
class KavtoolMod : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Writes the bytes as a file of that name in the test's folder, replacing any file already
    // there, and returns its path; a failed open is reported but the path is still returned, so
    // the run that follows shows what the tool says about it.
    QString Write(const char* name, const std::string& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qsizetype(bytes.size()));
        return path;
    }
    // Root, 腕 (arm) with a stored pose in slot 2, and its child "hand".
    std::string Sample() {
        // The image encoded below holds three records, the root, 腕 and hand, which the JSON dump
        // counts.
        FreshDocument doc;
        MOTIONOBJ* arm = AddChild(doc.root(), "\x98\x72");  // 腕
        std::strcpy(arm->XName, ".\\arm.x");
        arm->vHome = D3DXVECTOR3(1, 0.5f, 0);
        // Only the arm's slot 2 gets a rotation and an offset, so the root's dump lists no stored
        // slot and the arm's lists only slot 2.
        D3DXMatrixRotationZ(&arm->mSlotRot[2], 0.25f);
        arm->vSlotOffset[2] = D3DXVECTOR3(0, 1, 0);
        AddChild(arm, "hand");
        // Slots 100 up to kSlotCount - 1 get 0.1 while the lower ones keep the value the dumps
        // expect as 0.05, giving two runs of equal speed for the text dump to fold.
        for (int i = 100; i < kSlotCount; ++i) Cha.Speed[i] = 0.1f;
        std::string img = ModEncode(&Cha, doc.root());
        // Flags as another writer may leave them: any non-zero value is a link.
        const int32_t seven = 7;
        // The field written lies in the second record (index 1); resave expects it back as 1, and
        // check zeroes the same field of the third record to make a file it must refuse.
        std::memcpy(img.data() + kModRecordsStart + kModRecordSize + 16522, &seven, 4);
        return img;
    }
};

}  // namespace

// The JSON dump must parse as one object carrying the record count, all 200 speeds and the tree
// from the root, with names decoded from CP932 into Unicode.
TEST_F(KavtoolMod, JsonDumpShowsTheTreeSpeedsAndStoredPoses) {
    const ToolRun r = Kavtool(
        {QStringLiteral("mod"), QStringLiteral("dump"), Write("a.mod", Sample()), QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QJsonParseError e;
    const QJsonObject o = QJsonDocument::fromJson(r.out, &e).object();
    ASSERT_EQ(e.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_EQ(o[QStringLiteral("count")].toInt(), 3);
    const QJsonArray speeds = o[QStringLiteral("speeds")].toArray();
    ASSERT_EQ(speeds.size(), 200);
    EXPECT_FLOAT_EQ(float(speeds[0].toDouble()), 0.05f);
    EXPECT_FLOAT_EQ(float(speeds[199].toDouble()), 0.1f);

    const QJsonObject root = o[QStringLiteral("root")].toObject();
    EXPECT_EQ(root[QStringLiteral("name")].toString(), QStringLiteral("全身"));
    EXPECT_TRUE(root[QStringLiteral("slots")].toObject().isEmpty());
    const QJsonObject arm = root[QStringLiteral("children")].toArray()[0].toObject();
    EXPECT_EQ(arm[QStringLiteral("name")].toString(), QStringLiteral("腕"));
    EXPECT_EQ(arm[QStringLiteral("xname")].toString(), QStringLiteral(".\\arm.x"));
    EXPECT_EQ(arm[QStringLiteral("home")].toArray()[1].toDouble(), 0.5);
    const QJsonObject stored = arm[QStringLiteral("slots")].toObject();
    // Slots that hold no stored pose are left out, so the arm's only key is "2".
    ASSERT_EQ(stored.keys(), QStringList{QStringLiteral("2")});
    // The rotation is written as 16 numbers, one for each element of the 4×4 matrix.
    EXPECT_EQ(stored[QStringLiteral("2")].toObject()[QStringLiteral("rot")].toArray().size(), 16);
    EXPECT_EQ(stored[QStringLiteral("2")].toObject()[QStringLiteral("offset")].toArray()[1].toDouble(), 1.0);
    const QJsonArray hands = arm[QStringLiteral("children")].toArray();
    ASSERT_EQ(hands.size(), 1);
    EXPECT_EQ(hands[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("hand"));
    EXPECT_TRUE(hands[0].toObject()[QStringLiteral("children")].toArray().isEmpty());
}

TEST_F(KavtoolMod, TextDumpIndentsAndFoldsSpeeds) {
    const ToolRun r = Kavtool({QStringLiteral("mod"), QStringLiteral("dump"), Write("a.mod", Sample())});
    ASSERT_EQ(r.code, 0);
    const QString text = QString::fromUtf8(r.out);
    // Consecutive slots of equal speed fold into one line per range: 0–99 at 0.05 and 100–199 at
    // 0.1.
    EXPECT_TRUE(text.contains(QStringLiteral("slots 0-99: 0.05\n  slots 100-199: 0.1\n")))
        << r.out.toStdString();
    // Each tree level is indented two more spaces and a node's xfile line two more than its name:
    // 全身 at two, 腕 at four with its xfile at six, hand at six.
    EXPECT_TRUE(text.contains(QStringLiteral("\n  全身\n"))) << r.out.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n    腕\n      xfile: .\\arm.x\n"))) << r.out.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n      hand\n"))) << r.out.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("slot 2: rot [")));
}

TEST_F(KavtoolMod, CheckAcceptsValidFilesAndRefusesBrokenOnesWithAReason) {
    const std::string good = Sample();
    EXPECT_EQ(Kavtool({QStringLiteral("mod"), QStringLiteral("check"), Write("good.mod", good)}).code, 0);

    // Three damaged copies of the valid image: a changed header byte, an image one byte short, and
    // one whose third record has the field zeroed that Sample set to 7 in the second.
    std::string badHeader = good, cut = good, orphan = good;
    badHeader[3] = 'X';
    cut.resize(cut.size() - 1);
    std::memset(orphan.data() + kModRecordsStart + 2 * kModRecordSize + 16522, 0, 4);
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {{"header.mod", badHeader}, {"cut.mod", cut}, {"orphan.mod", orphan}};
    for (const auto& b : bad) {
        const ToolRun r = Kavtool({QStringLiteral("mod"), QStringLiteral("check"), Write(b.name, b.bytes)});
        // Each is refused with exit code 1 and a reason on standard error; the file name tags a
        // failure with its case.
        EXPECT_EQ(r.code, 1) << b.name;
        EXPECT_FALSE(r.err.isEmpty()) << b.name;
    }
    const ToolRun missing =
        Kavtool({QStringLiteral("mod"), QStringLiteral("check"), dir.filePath(QStringLiteral("none.mod"))});
    EXPECT_EQ(missing.code, 1);
    // The reason is matched in Japanese, the language the tool speaks under the locale every test
    // program runs with.
    EXPECT_TRUE(QString::fromUtf8(missing.err).contains(QStringLiteral("ファイルが見つかりません")));
}

TEST_F(KavtoolMod, ResaveGivesTheSameBytesWithLinksAsOne) {
    std::string in = Sample();
    const QString out = dir.filePath(QStringLiteral("out.mod"));
    // Reading and writing back must give the input byte for byte except the link field, which the
    // tool writes as 1 whatever non-zero value it read.
    ASSERT_EQ(Kavtool({QStringLiteral("mod"), QStringLiteral("resave"), Write("in.mod", in), out}).code, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    const int32_t one = 1;
    // The expected image is the input with that one field set to 1, compared whole to the output.
    std::memcpy(in.data() + kModRecordsStart + kModRecordSize + 16522, &one, 4);
    EXPECT_TRUE(got == QByteArray(in.data(), qsizetype(in.size())));
}

// Names and paths are shown with control characters and bytes that are not
// CP932 escaped, so a crafted file cannot send escape sequences to the
// terminal; JSON keeps the control characters as JSON escapes and stays valid.
TEST_F(KavtoolMod, DumpEscapesControlCharactersAndInvalidBytes) {
    const struct {
        std::string stored;  // CP932 bytes in the file
        std::string text;    // as the text dump shows it
        QString json;        // as the JSON dump's reader gets it
    } cases[] = {
        {"\x1b]2;owned\x07", "\\x1b]2;owned\\x07", QStringLiteral("\u001b]2;owned\u0007")},
        {"red\x1b[31m", "red\\x1b[31m", QStringLiteral("red\u001b[31m")},
        {"del\x7f", "del\\x7f", QStringLiteral("del\u007f")},
        {"csi\x9b"
         "1",
         "csi\\x9b1", QStringLiteral("csi\\x9b1")},  // a lead byte with no partner it takes
        {"\x98\x72\x0d", "腕\\x0d", QStringLiteral("腕\r")},
        {"q\"uote\\", "q\"uote\\", QStringLiteral("q\"uote\\")},
    };
    FreshDocument doc;
    for (const auto& c : cases) {
        // Every case becomes a child of the root, in order, so the JSON children array lines up
        // with the cases by index.
        MOTIONOBJ* p = AddChild(doc.root(), c.stored.c_str());
        std::strcpy(p->XName, c.stored.c_str());
    }
    const QString file = Write("crafted.mod", ModEncode(&Cha, doc.root()));

    const ToolRun text = Kavtool({QStringLiteral("mod"), QStringLiteral("dump"), file});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    // Apart from newlines no byte below 0x20 may reach standard output, whatever the names hold.
    for (unsigned char b : text.out) EXPECT_TRUE(b >= 0x20 || b == '\n') << int(b);
    // The byte 0x9b must not come out as U+009B, whose UTF-8 form is these two bytes and which
    // terminals may take as a control sequence introducer.
    EXPECT_FALSE(text.out.contains("\xc2\x9b"));
    for (const auto& c : cases) {
        // Four spaces is the indent of a root's child; each escaped form must appear both on a
        // name line and on an xfile line.
        EXPECT_TRUE(text.out.contains(QByteArray::fromStdString("    " + c.text + "\n"))) << c.text;
        EXPECT_TRUE(text.out.contains(QByteArray::fromStdString("xfile: " + c.text + "\n"))) << c.text;
    }

    const ToolRun json =
        Kavtool({QStringLiteral("mod"), QStringLiteral("dump"), QStringLiteral("--json"), file});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    // The JSON output may hold no raw control bytes either, which holds only if control characters
    // inside strings are written as escapes.
    for (unsigned char b : json.out) EXPECT_TRUE(b >= 0x20 || b == '\n') << int(b);
    QJsonParseError e;
    const QJsonArray parts = QJsonDocument::fromJson(json.out, &e)
                                 .object()[QStringLiteral("root")]
                                 .toObject()[QStringLiteral("children")]
                                 .toArray();
    ASSERT_EQ(e.error, QJsonParseError::NoError) << json.out.toStdString();
    ASSERT_EQ(parts.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Both fields must round-trip: a reader gets the original control characters back, while
        // bytes that are not valid CP932 arrive as the same \x text the text dump shows.
        EXPECT_EQ(parts[qsizetype(i)].toObject()[QStringLiteral("name")].toString(), cases[i].json) << i;
        EXPECT_EQ(parts[qsizetype(i)].toObject()[QStringLiteral("xname")].toString(), cases[i].json) << i;
    }
}

TEST(Kavtool, HelpAndVersionAnswerAndWrongCommandLinesExitTwoWithTheUsage) {
    // --version prints exactly the tool's name and KAV_VERSION on one line; --help and -h must
    // list each subcommand's usage line and the exit codes, and exit 0.
    const ToolRun version = Kavtool({QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, QByteArray("kavtool " KAV_VERSION "\n"));
    for (const char* help : {"--help", "-h"}) {
        const ToolRun r = Kavtool({QString::fromLatin1(help)});
        EXPECT_EQ(r.code, 0) << help;
        const QString out = QString::fromUtf8(r.out);
        for (const char* line : {"mod dump FILE.mod [--json]", "mod check FILE.mod",
                                 "mod resave IN.mod OUT.mod", "mod fit-beats FILE.mod", "--version"})
            EXPECT_TRUE(out.contains(QString::fromLatin1(line))) << help << ": " << line;
        EXPECT_TRUE(out.contains(QStringLiteral("終了コード"))) << r.out.toStdString();
    }
    // No arguments, an incomplete command, one argument too many, an option the subcommand does
    // not take, or an unknown command: each must exit 2 with the usage on standard error and
    // nothing on standard output.
    const QStringList wrong[] = {
        {},
        Args({"mod"}),
        Args({"mod", "dump"}),
        Args({"mod", "check", "a.mod", "b.mod"}),
        Args({"mod", "check", "a.mod", "--json"}),
        Args({"mod", "resave", "a.mod"}),
        Args({"mod", "dump", "a.mod", "--bogus"}),
        Args({"frobnicate"}),
    };
    for (const QStringList& args : wrong) {
        const ToolRun r = Kavtool(args);
        EXPECT_EQ(r.code, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(
            QString::fromUtf8(r.err).contains(QStringLiteral("使い方: kavtool mod dump FILE.mod [--json]\n")))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// Devices, FIFOs and folders are refused at once, never read or waited on; a
// count the file could hold but the reader's ceiling does not is refused from
// the header, in little memory.
TEST_F(KavtoolMod, FilesThatCannotBeChoreographiesAreRefusedBeforeReading) {
    // The FIFO has no writer, so a reader that opened it would wait; /dev/zero would never end; a
    // folder cannot be read as a file.
    const QString fifo = dir.filePath(QStringLiteral("fifo.mod"));
    ASSERT_EQ(::mkfifo(Local(fifo).c_str(), 0644), 0);
    const QString big = dir.filePath(QStringLiteral("100000.mod"));
    {
        // Header only, with the record count set to 100000; resize then extends the file with a
        // hole to the length that many records take, so the size agrees with the count and only
        // the count can be the reason to refuse.
        std::string head = Sample().substr(0, kModRecordsStart);
        const int32_t n = 100000;
        std::memcpy(head.data() + kModHeaderSize, &n, 4);
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head.data(), qsizetype(head.size()));
        ASSERT_TRUE(f.resize(qint64(kModRecordsStart + kModRecordSize * 100000ull)));  // sparse, 1.65 GB
    }
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {QStringLiteral("/dev/zero"), QStringLiteral("普通のファイルではありません")},
        {fifo, QStringLiteral("普通のファイルではありません")},
        {dir.path(), QStringLiteral("フォルダです。")},
        {big, QStringLiteral("部品が多すぎます（100000個、読み込めるのは32768個まで）。")},
    };
    for (const auto& c : cases) {
        // 256u << 20 is 256 MiB, far below what 100000 records would take, so the run passes only
        // if the count is refused from the header before records are allocated.
        const ToolRun r = Kavtool({QStringLiteral("mod"), QStringLiteral("check"), c.path},
                                  kCanLimitMemory ? 256u << 20 : 0);
        EXPECT_EQ(r.code, 1) << c.path.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.reason)) << r.err.toStdString();
    }
}

TEST_F(KavtoolMod, ResaveRefusesTargetsThatAreNotFilesAndSavesThroughLinks) {
    const QString in = Write("in.mod", Sample());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(Local(fifo).c_str(), 0644), 0);
    // A null device of our own: a fault here replaces nothing of the system's.
    const QString null = dir.filePath(QStringLiteral("null"));
    // Making a character device usually needs privileges; when mknod fails the device case is
    // skipped instead of failing the test.
    const bool device = ::mknod(Local(null).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    for (const QString& target : {fifo, null, dir.path()}) {
        if (target == null && !device) continue;
        // The type is read before the run, so the check after it proves the tool neither replaced
        // nor removed the target.
        const mode_t type = TypeOf(target);
        const ToolRun r = Kavtool({QStringLiteral("mod"), QStringLiteral("resave"), in, target});
        EXPECT_EQ(r.code, 1) << target.toStdString();
        EXPECT_TRUE(r.err.contains("保存できませんでした。")) << r.err.toStdString();
        EXPECT_EQ(TypeOf(target), type) << target.toStdString();
    }

    const QString real = Write("real.mod", "old");
    const QString link = dir.filePath(QStringLiteral("link.mod"));
    // A relative link to real.mod, which holds three bytes that a save must replace.
    ASSERT_EQ(::symlink("real.mod", Local(link).c_str()), 0);
    ASSERT_EQ(Kavtool({QStringLiteral("mod"), QStringLiteral("resave"), in, link}).code, 0);
    // Saving through the link writes into the file it points to: the link stays a link and
    // real.mod gets the full image.
    EXPECT_EQ(TypeOf(link), mode_t(S_IFLNK));
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().size(), qsizetype(Sample().size()));
    QStringList hidden = QDir(dir.path()).entryList(QDir::Hidden | QDir::Files);
    // Keeps only names that start with a dot; none may be left in the folder after the saves,
    // failed or not.
    hidden = hidden.filter(QRegularExpression(QStringLiteral("^\\.")));
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QLatin1Char(' ')).toStdString();
}

// fit-beats writes a copy that differs from the file only in the speeds of the
// fitted slots, in every record; bytes the reader ignores (after a name's
// terminator, after the last record) stay as they were.
TEST_F(KavtoolMod, FitBeatsChangesOnlyTheFittedSpeedsOfEveryRecord) {
    std::string in = Sample();
    in[kModRecordsStart + 16012 + 10] = 'G';  // after the root's name
    in += "trailing bytes";
    const QString out = dir.filePath(QStringLiteral("fitted.mod"));
    // Slots 2 to 6 with four beat lengths, one for each segment between consecutive slots, so
    // slots 3 to 6 get new speeds and the report has one line for each.
    const ToolRun r =
        Kavtool({QStringLiteral("mod"), QStringLiteral("fit-beats"), Write("in.mod", in),
                 QStringLiteral("--bpm"), QStringLiteral("93.5"), QStringLiteral("--first-beat"),
                 QStringLiteral("0.25"), QStringLiteral("--offset"), QStringLiteral("-0.3"),
                 QStringLiteral("--from"), QStringLiteral("2"), QStringLiteral("--to"), QStringLiteral("6"),
                 QStringLiteral("--beats"), QStringLiteral("1,0.5,1.5,2"), QStringLiteral("-o"), out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count('\n'), 4) << r.out.toStdString();
    EXPECT_TRUE(r.out.startsWith("slot 3: speed ")) << r.out.toStdString();

    float speeds[kSlotCount];
    // Same speeds as Sample, fitted by FitSlotsToBeats with the same request, so the tool's file
    // is compared with that function's result.
    for (int n = 0; n < kSlotCount; ++n) speeds[n] = n < 100 ? 0.05f : 0.1f;
    BeatFitRequest fit;
    fit.bpm = 93.5;
    fit.firstBeat = 0.25;
    fit.offset = -0.3;
    fit.from = 2;
    fit.to = 6;
    fit.beats = {1, 0.5, 1.5, 2};
    std::string why;
    ASSERT_TRUE(FitSlotsToBeats(speeds, fit, nullptr, &why)) << why;

    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    ASSERT_EQ(size_t(got.size()), in.size());
    std::string expected = in;
    // Each of the three records gets the fitted speeds of slots 3 to 6, at the speed position 76
    // bytes into each slot; every other byte must stay as it was.
    for (size_t rec = 0; rec < 3; ++rec)
        for (int n = 3; n <= 6; ++n)
            std::memcpy(
                expected.data() + kModRecordsStart + rec * kModRecordSize + size_t(n) * kModSlotSize + 76,
                &speeds[n], 4);
    // Guards against a fit that changes nothing, which would let a plain copy pass.
    EXPECT_NE(expected, in);
    // Stops at the first differing byte and names its record and its offset within that record.
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(got[qsizetype(i)], expected[i])
            << "byte " << i << " (record " << (i - kModRecordsStart) / kModRecordSize << ", offset "
            << (i - kModRecordsStart) % kModRecordSize << ")";
}

// Fitting by bars puts every fitted slot on a bar start of the bars stored
// beside the file (on the grid given), or of four beats from beat 0 without
// them; by counts, on every N-th beat from slot A's.
TEST_F(KavtoolMod, FitBeatsByBarsAndCounts) {
    const std::string in = Sample();
    // At 120 BPM a beat lasts period = 0.5 s, so a bar of four is 2 s; each case's start and every
    // are built from these numbers.
    const double bpm = 120, firstBeat = 0.6, offset = -0.2, period = 60 / bpm;
    const int from = 2, to = 8;
    // For "a bar of three from beat 1", start = 0.6 + 0.5 = 1.1 and every = 3 × 0.5 = 1.5; every =
    // 0 marks the counts case, whose grid depends on slot A's beat.
    const struct {
        const char* name;
        const char* dance;  // the companion beside the file, or none
        const char* option;
        const char* n;
        double start, every;  // a bar (or count) starts at start + k * every seconds
    } cases[] = {
        {"a bar, none stored", nullptr, "--bars", "1", firstBeat, 4 * period},
        {"two bars, none stored", nullptr, "--bars", "2", firstBeat, 4 * period},
        {"a bar of three from beat 1", R"("bpm": 120, "firstBeat": 0.6, "beatsPerBar": 3, "barBeat": 1)",
         "--bars", "1", firstBeat + period, 3 * period},
        // The stored grid starts elsewhere: its bar start (0.1 + 2 beats) is
        // what counts, on the grid given.
        {"a bar on another first beat", R"("bpm": 120, "firstBeat": 0.1, "beatsPerBar": 4, "barBeat": 2)",
         "--bars", "1", 1.1, 4 * period},
        {"two counts", nullptr, "--counts", "2", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Write("in.mod", in);
        // The companion is removed before each case so a case without one does not read the
        // previous case's file.
        QFile::remove(dir.filePath(QStringLiteral("in.dance")));
        if (c.dance)
            Write("in.dance",
                  std::string(R"({"format": "kavelin-dance", "version": 1, "music": {"path": "a.ogg", )") +
                      c.dance + "}}");
        const QString out = dir.filePath(QStringLiteral("fitted.mod"));
        const ToolRun r =
            Kavtool({QStringLiteral("mod"), QStringLiteral("fit-beats"), file, QStringLiteral("--bpm"),
                     QStringLiteral("120"), QStringLiteral("--first-beat"), QStringLiteral("0.6"),
                     QStringLiteral("--offset"), QStringLiteral("-0.2"), QStringLiteral("--from"),
                     QStringLiteral("2"), QStringLiteral("--to"), QStringLiteral("8"),
                     QString::fromUtf8(c.option), QString::fromUtf8(c.n), QStringLiteral("-o"), out});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray got = f.readAll();
        ASSERT_EQ(size_t(got.size()), in.size());
        // The song time of each slot as playback reaches it, from the speeds written.
        int64_t reach = 0;
        std::vector<double> times;
        // reach sums the playback steps of slots 1 to n, so a slot's song time is reach ×
        // kPlaybackStepMs / 1000 + offset; times[0] is slot A (2) and times[i] is slot A + i.
        for (int n = 1; n <= to; ++n) {
            float speed;
            std::memcpy(&speed, got.data() + kModRecordsStart + size_t(n) * kModSlotSize + 76, 4);
            reach += PlaybackSegmentSteps(speed, kMaxFittedSteps);
            if (n >= from) times.push_back(double(reach) * kPlaybackStepMs / 1000 + offset);
        }
        const double n = std::atof(c.n);
        // Slot A's beat, and where slot A + 1 would land counting N bars or counts from it.
        const double fromBeat = firstBeat + std::round((times[0] - firstBeat) / period) * period;
        // For bars, slot A + 1 unfitted would land N bars after slot A's beat: with two bars, 2.1
        // + 2 × 2 = 6.1.
        double start = c.start, every = c.every, unfitted = fromBeat + n * c.every;
        // Counts put the grid on slot A's beat itself, one step every N beats: for two counts,
        // every = 1 s.
        if (every == 0) {
            start = fromBeat;
            every = n * period;
            unfitted = fromBeat + every;
        }
        double lastK = 0;
        for (size_t i = 1; i < times.size(); ++i) {
            // k is the nearest grid index, and each fitted slot must lie within 8.5 ms of that
            // grid point.
            const double k = std::round((times[i] - start) / every);
            const double on = start + k * every;
            EXPECT_LE(std::fabs(times[i] - on), 0.0085 + 1e-9)
                << "slot " << from + int(i) << " at " << times[i];
            // By counts the first fitted slot lands exactly one step, N beats, after slot A's
            // beat.
            if (i == 1 && c.every == 0) {
                EXPECT_EQ(k, 1);
            } else if (i == 1) {  // the first bar start at or after where it would land
                EXPECT_GE(on, unfitted - 1e-9);
                EXPECT_LT(on - every, unfitted - 1e-9);
            } else {
                // Later slots advance N grid steps for bars (the grid step is one bar) and one
                // step for counts (the grid step is already N beats).
                EXPECT_EQ(k - lastK, c.every == 0 ? 1 : n) << "slot " << from + int(i);
            }
            lastK = k;
        }
    }
}

// A section's start or a marker of the companion replaces slot A's beat as
// the beat the counting starts from.
TEST_F(KavtoolMod, FitBeatsCountsFromASectionOrAMarker) {
    const QString file = Write("in.mod", Sample());
    Write("in.dance", R"({"format": "kavelin-dance", "version": 1, "music": {"path": "a.ogg",
        "sections": [{"start": 0, "end": 4, "label": "A"}, {"start": 4, "end": 9, "label": "B"}],
        "markers": [{"time": 6.1, "name": "サビ"}]}})");
    const struct {
        const char* option;
        const char* value;
        const char* first;  // the report's line of slot 3
    } cases[] = {
        {"--from-section", "2", "beat 9\n"},     // 4 s is beat 8 at 120
        {"--from-marker", "サビ", "beat 13\n"},  // 6.1 s is nearest beat 12
    };
    for (const auto& c : cases) {
        const QString out = dir.filePath(QStringLiteral("fitted.mod"));
        const ToolRun r =
            Kavtool({QStringLiteral("mod"), QStringLiteral("fit-beats"), file, QStringLiteral("--bpm"),
                     QStringLiteral("120"), QStringLiteral("--first-beat"), QStringLiteral("0"),
                     QStringLiteral("--from"), QStringLiteral("2"), QStringLiteral("--to"),
                     QStringLiteral("4"), QStringLiteral("--counts"), QStringLiteral("1"),
                     QString::fromUtf8(c.option), QString::fromUtf8(c.value), QStringLiteral("-o"), out});
        ASSERT_EQ(r.code, 0) << c.option << ": " << r.err.toStdString();
        const QString report = QString::fromUtf8(r.out);
        // Only the report's first line, newline put back, so its end is matched whole as the beat
        // of slot 3.
        const QString line = report.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
        EXPECT_TRUE(line.startsWith(QStringLiteral("slot 3:"))) << report.toStdString();
        EXPECT_TRUE(line.endsWith(QString::fromUtf8(c.first))) << c.option << ": " << report.toStdString();
    }
}

// What cannot be fitted, read or saved exits 1 with the reason and writes
// nothing; a command line that is wrong exits 2 with the usage.
TEST_F(KavtoolMod, FitBeatsRefusesWithoutWriting) {
    const QString in = Write("in.mod", Sample());
    std::string cutImage = Sample();
    // Ten bytes short, so the file cannot hold whole records.
    cutImage.resize(cutImage.size() - 10);
    const QString cut = Write("cut.mod", cutImage);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(Local(fifo).c_str(), 0644), 0);
    const QString out = dir.filePath(QStringLiteral("out.mod"));
    // Appends -o and the target after the options, so every case names its output last.
    auto run = [&](const QString& file, std::initializer_list<const char*> options, const QString& target) {
        QStringList args{QStringLiteral("mod"), QStringLiteral("fit-beats"), file};
        args << Args(options) << QStringLiteral("-o") << target;
        return Kavtool(args);
    };
    const struct {
        const char* name;
        QString file;
        std::initializer_list<const char*> options;
        int code;
        const char* reason;  // in the error output
        QString target;
    } cases[] = {
        {"tempo",
         in,
         {"--bpm", "500", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1"},
         1,
         "テンポは 20 から 400 BPM までです",
         out},
        {"tempo NaN",
         in,
         {"--bpm", "nan", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1"},
         1,
         "テンポは",
         out},
        {"range",
         in,
         {"--bpm", "120", "--first-beat", "0", "--from", "5", "--to", "200", "--beats", "1"},
         1,
         "範囲がありません",
         out},
        {"beats",
         in,
         {"--bpm", "120", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1,0,1,1,1"},
         1,
         "スロット 2 までの区間の拍数は 0 より大きい数です",
         out},
        {"list",
         in,
         {"--bpm", "120", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1,2"},
         1,
         "区間ごとに 1 つずつ（5 個）",
         out},
        {"too long",
         in,
         {"--bpm", "20", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "40"},
         1,
         "長すぎます",
         out},
        {"damaged file",
         cut,
         {"--bpm", "120", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1"},
         1,
         "壊れています",
         out},
        {"missing file",
         dir.filePath(QStringLiteral("none.mod")),
         {"--bpm", "120", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1"},
         1,
         "ファイルが見つかりません",
         out},
        {"target a FIFO",
         in,
         {"--bpm", "120", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1"},
         1,
         "保存できませんでした。",
         fifo},
        {"no tempo",
         in,
         {"--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1"},
         2,
         "使い方: kavtool mod fit-beats",
         out},
        {"not a number",
         in,
         {"--bpm", "fast", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1"},
         2,
         "使い方: kavtool mod fit-beats",
         out},
        {"empty list entry",
         in,
         {"--bpm", "120", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1,,1"},
         2,
         "使い方: kavtool mod fit-beats",
         out},
        {"no such section",
         in,
         {"--bpm", "120", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1", "--from-section",
          "1"},
         1,
         "セクション 1 がありません",
         out},
        {"no such marker",
         in,
         {"--bpm", "120", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1", "--from-marker",
          "x"},
         1,
         "マーカー「x」がありません",
         out},
        {"two starts",
         in,
         {"--bpm", "120", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1", "--from-section",
          "1", "--from-marker", "x"},
         2,
         "使い方: kavtool mod fit-beats",
         out},
        {"unknown option",
         in,
         {"--bpm", "120", "--first-beat", "0", "--from", "0", "--to", "5", "--beats", "1", "--swing"},
         2,
         "使い方: kavtool mod fit-beats",
         out},
    };
    // "list" needs five lengths because 0 to 5 is five segments; "too long" asks 40 beats at 20
    // BPM, 40 × 3 s = 120 s for one segment.
    for (const auto& c : cases) {
        const ToolRun r = run(c.file, c.options, c.target);
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
        // No case may create out, and the FIFO target must still be a FIFO afterwards.
        EXPECT_FALSE(QFile::exists(out)) << c.name;
        EXPECT_EQ(TypeOf(fifo), mode_t(S_IFIFO)) << c.name;
    }
    QStringList hidden = QDir(dir.path()).entryList(QDir::Hidden | QDir::Files);
    // No name starting with a dot may be left by any failed run.
    hidden = hidden.filter(QRegularExpression(QStringLiteral("^\\.")));
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QLatin1Char(' ')).toStdString();
}
