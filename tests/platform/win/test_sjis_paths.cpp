// CP932 conversion, fixed-field copies, the lookup of paths written on
// Windows and the relative paths stored for meshes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <initializer_list>

#include "platform/win/paths.h"
#include "platform/win/sjis.h"

namespace {

// Empty files at the UTF-8 paths `files` below `root`, with their folders.
void MakeEmptyFiles(const QDir& root, std::initializer_list<const char*> files) {
    for (const char* file : files) {
        const QString name = root.filePath(QString::fromUtf8(file));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(name).path()));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file;
    }
}

}  // namespace

TEST(Sjis, RoundTripsJapaneseAndRefusesWhatCp932Lacks) {
    std::string sjis;
    ASSERT_TRUE(QStringToSjis(QStringLiteral("全身"), &sjis));
    EXPECT_EQ(sjis, "\x91\x53\x90\x67");
    EXPECT_EQ(SjisToQString(sjis), QStringLiteral("全身"));

    EXPECT_FALSE(QStringToSjis(QStringLiteral("😀"), &sjis));
    EXPECT_TRUE(sjis.empty());
    // A stray lead byte at the end does not swallow the text before it.
    EXPECT_EQ(SjisToQString("ab\x91"), QStringLiteral("ab\uFFFD"));
}

TEST(Sjis, FieldCopiesCutOnCharacterBoundaries) {
    std::string name(253, 'a');
    name += "\x91\x53";  // a two-byte character across byte 254
    char field[255];
    SjisCopyField(field, sizeof field, name);
    EXPECT_EQ(FieldLength(field, sizeof field), 253u);
    EXPECT_EQ(SjisPrefixLength("\x91\x53\x90\x67", 3), 2u);
    EXPECT_EQ(SjisPrefixLength("ab", 10), 2u);
}

TEST(Paths, StoredPathsFindFilesWhateverTheSeparatorAndCase) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("Models/腕")));
    QFile f(tmp.filePath(QStringLiteral("Models/腕/Arm.X")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QDir::setCurrent(tmp.path());

    std::string stored;
    ASSERT_TRUE(QStringToSjis(QStringLiteral(".\\models\\腕\\arm.x"), &stored));
    EXPECT_EQ(QFileInfo(ResolveStoredPath(stored.c_str())).canonicalFilePath(),
              QFileInfo(f.fileName()).canonicalFilePath());
    // Nothing there: the converted path comes back for the missing-file list.
    EXPECT_EQ(ResolveStoredPath("nothing\\here.x"), QStringLiteral("nothing/here.x"));
    QDir::setCurrent(old);
}

TEST(StoredRelativePath, IsWrittenWithBackslashesFromTheStartDirectory) {
    struct Case {
        const char* from;
        const char* to;
        const char* stored;
    } const cases[] = {
        {"/w/work", "/w/work/body.x", ".\\body.x"},
        {"/w/work", "/w/models/arm.x", "..\\models\\arm.x"},
        {"/w/work", "/w/work/sub/leg.x", ".\\sub\\leg.x"},
        {"/w/a/b/c", "/w/x.x", "..\\..\\..\\x.x"},
        {"/w/work", "/w/workshop/x.x", "..\\workshop\\x.x"},
        {"/", "/top.x", ".\\top.x"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(StoredRelativePath(c.from, c.to, &out)) << c.to;
        EXPECT_EQ(out, c.stored);
    }
    std::string out;
    ASSERT_TRUE(StoredRelativePath("/w", "/w/腕.x", &out));
    EXPECT_EQ(out, ".\\\x98\x72.x");  // CP932
    EXPECT_FALSE(StoredRelativePath("/w", "/w/😀.x", &out));
    EXPECT_FALSE(StoredRelativePath("/w", ("/w/" + std::string(260, 'a') + ".x").c_str(), &out));
}

TEST(Paths, WindowsAbsolutePathsFindTheirFileByTheLongestTrailingPart) {
    // tmp/start is the current directory, tmp/mod the choreography's folder;
    // tmp/outside.x lies beside both and must never be reached.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir root(tmp.path());
    ASSERT_NO_FATAL_FAILURE(
        MakeEmptyFiles(root, {"start/Parts/Arm.X", "start/models/parts/leg.x", "start/leg.x",
                              "mod/parts/arm.x", "mod/Body/torso.x", "mod/腕.x", "outside.x"}));
    ASSERT_TRUE(root.mkpath(QStringLiteral("start/folder.x")));
    const QString modFolder = root.filePath(QStringLiteral("mod"));
    const QString old = QDir::currentPath();
    QDir::setCurrent(root.filePath(QStringLiteral("start")));

    struct Case {
        const char* stored;  // UTF-8, stored as CP932
        bool withModFolder;
        const char* found;  // below tmp; null: nothing found
    } const cases[] = {
        {"C:\\Users\\me\\models\\parts\\arm.x", true,
         "start/Parts/Arm.X"},  // the start folder before the .mod's
        {"c:/users/me/PARTS/ARM.x", true, "start/Parts/Arm.X"},
        {"\\\\server\\share\\models\\parts\\leg.x", true, "start/models/parts/leg.x"},  // longer over shorter
        {"Z:\\old\\leg.x", true, "start/leg.x"},
        {"D:\\work\\body\\TORSO.x", true, "mod/Body/torso.x"},
        {"D:\\work\\body\\TORSO.x", false, nullptr},
        {"e:\\データ\\腕.x", true, "mod/腕.x"},
        {"C:\\nothing\\here.x", true, nullptr},
        {"C:\\x\\folder.x", true, nullptr},        // a folder is not a mesh file
        {"C:\\..\\..\\outside.x", true, nullptr},  // ".." stays inside the drive
        {"C:parts\\arm.x", true, nullptr},         // relative to a drive's own folder: not absolute
    };
    for (const Case& c : cases) {
        std::string stored;
        ASSERT_TRUE(QStringToSjis(QString::fromUtf8(c.stored), &stored));
        const StoredPathLookup r = LookUpStoredPath(stored.c_str(), c.withModFolder ? modFolder : QString());
        if (c.found) {
            EXPECT_TRUE(r.byTrailingPart) << c.stored;
            EXPECT_EQ(QFileInfo(r.path).canonicalFilePath(),
                      QFileInfo(root.filePath(QString::fromUtf8(c.found))).canonicalFilePath())
                << c.stored;
            EXPECT_TRUE(QFileInfo(r.path).isAbsolute()) << c.stored;
        } else {
            EXPECT_FALSE(r.byTrailingPart) << c.stored;
            // Nothing there: the converted stored path, for the missing-file list.
            EXPECT_EQ(r.path, ResolveStoredPath(stored.c_str())) << c.stored;
        }
    }
    // A path that names its file as it is keeps the ordinary lookup.
    const StoredPathLookup plain = LookUpStoredPath(".\\parts\\arm.x", modFolder);
    EXPECT_FALSE(plain.byTrailingPart);
    EXPECT_TRUE(QFileInfo(plain.path).isFile());
    EXPECT_EQ(FoundByTrailingPartLine("C:\\a.x", QStringLiteral("/w/a.x")),
              QStringLiteral("C:\\a.x → /w/a.x"));
    QDir::setCurrent(old);
}

TEST(Paths, RelativePathsLeadFromTheStartFolderThenFromBesideTheFile) {
    // tmp/start is the current directory, tmp/docs/mod the choreography's
    // folder, opened from there.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir root(tmp.path());
    ASSERT_NO_FATAL_FAILURE(
        MakeEmptyFiles(root, {"start/shared.x", "start/Parts/Arm.X", "docs/mod/shared.x",
                              "docs/mod/Legs/leg.x", "docs/figure/hand.x", "docs/mod/腕.x"}));
    ASSERT_TRUE(root.mkpath(QStringLiteral("docs/mod/folder.x")));
    const QString modFolder = root.filePath(QStringLiteral("docs/mod"));
    const QString old = QDir::currentPath();
    QDir::setCurrent(root.filePath(QStringLiteral("start")));

    struct Case {
        const char* stored;  // UTF-8, stored as CP932
        bool withModFolder;
        const char* found;  // below tmp; null: nothing found
        bool besideFile;
    } const cases[] = {
        {"shared.x", true, "start/shared.x", false},  // the start folder first
        {".\\parts\\arm.x", true, "start/Parts/Arm.X", false},
        {".\\LEGS\\Leg.x", true, "docs/mod/Legs/leg.x", true},
        {"legs/leg.x", true, "docs/mod/Legs/leg.x", true},
        {"..\\figure\\hand.x", true, "docs/figure/hand.x", true},
        {"腕.x", true, "docs/mod/腕.x", true},
        {".\\legs\\leg.x", false, nullptr, false},  // no folder known
        {"folder.x", true, nullptr, false},         // a folder is not a mesh file
        {"nothing.x", true, nullptr, false},
    };
    for (const Case& c : cases) {
        std::string stored;
        ASSERT_TRUE(QStringToSjis(QString::fromUtf8(c.stored), &stored));
        const StoredPathLookup r = LookUpStoredPath(stored.c_str(), c.withModFolder ? modFolder : QString());
        EXPECT_EQ(r.besideFile, c.besideFile) << c.stored;
        EXPECT_FALSE(r.byTrailingPart) << c.stored;
        if (c.found) {
            EXPECT_EQ(QFileInfo(r.path).canonicalFilePath(),
                      QFileInfo(root.filePath(QString::fromUtf8(c.found))).canonicalFilePath())
                << c.stored;
            if (c.besideFile) {
                EXPECT_EQ(r.path, QDir::cleanPath(QFileInfo(r.path).absoluteFilePath())) << c.stored;
            }
        } else {
            EXPECT_EQ(r.path, ResolveStoredPath(stored.c_str())) << c.stored;
        }
    }
    QDir::setCurrent(old);
}
