// The document's timing curves on disk: saved in the companion beside the
// .mod (which stays byte for byte what it was), opened again with it, reset by
// a new character and by a .mod without companion, carried by the recovery
// copy's bytes; bad entries are left out with one notice while the rest opens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "files/modfile.h"
#include "files/recorders.h"
#include "model/segment_curves.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "platform/win/paths.h"
#include "tree_fixture.h"
#include "ui/history.h"

namespace {

// Each test runs in its own temporary folder, made both the current and the start directory, with
// a new character and an empty history; TearDown restores linear curves, no song and the old
// working directory, so nothing a test opens reaches the next.
class CurveDoc : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();
    QString root;
    ScriptedPrompter prompter;
    TimingCurve bounce;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The canonical form resolves symbolic links, so the paths Path() builds compare equal to
        // the folder made current on the next line.
        root = QFileInfo(dir.path()).canonicalFilePath();
        QDir::setCurrent(root);
        RememberStartDirectory();
        {
            // The fresh document is scoped to this block, so only the reset by NewDocument
            // outlives it and no curves or companion read earlier remain.
            FreshDocument fresh;
            NewDocument(&Cha);
        }
        ClearHistory();
        // Both y values may leave 0..1 (1.6 overshoots), while x must stay inside it, as the 1.5
        // refused in the second test shows.
        ASSERT_TRUE(MakeBezierCurve(0.2f, 1.6f, 0.4f, 1.0f, &bounce));
    }
    void TearDown() override {
        ClearHistory();
        ResetSegmentCurves();
        SetDocumentMusic(MusicSettings{});
        QDir::setCurrent(oldCwd);
    }
    QString Path(const char* name) const { return root + QLatin1Char('/') + QString::fromUtf8(name); }
    static void Choose(const char* name) {
        // The whole buffer is cleared first, so no bytes of a longer earlier name remain after the
        // new terminator.
        std::memset(FileName, 0, sizeof FileName);
        std::strcpy(FileName, name);
    }
    static QByteArray Read(const QString& name) {
        QFile f(name);
        // A missing file reads as empty bytes, so callers can compare contents without a separate
        // existence check.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString& name, const QByteArray& bytes) {
        QFile f(name);
        // A failed ASSERT here returns only from this helper; the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Slot 0 and slot 9 are included so that the first slot and a custom Bézier curve both make
    // the round trip, not just presets.
    void SetCurves() {
        SegmentCurves[3] = PresetCurve(CurveKind::EaseInOut);
        SegmentCurves[9] = bounce;
        SegmentCurves[0] = PresetCurve(CurveKind::Hold);
    }
    void ExpectCurves(const char* when) {
        for (int n = 0; n < kSlotCount; ++n) {
            // Every untouched slot must be the default curve, so a load that leaves stale curves
            // in other slots also fails.
            const TimingCurve want = n == 3   ? PresetCurve(CurveKind::EaseInOut)
                                     : n == 9 ? bounce
                                     : n == 0 ? PresetCurve(CurveKind::Hold)
                                              : TimingCurve{};
            EXPECT_EQ(SegmentCurves[n], want) << when << ": slot " << n;
        }
    }
    static bool AllLinear() { return !AnySegmentCurve(); }
};

}  // namespace

TEST_F(CurveDoc, CurvesSaveInTheCompanionAndOpenWithTheFile) {
    FreshDocument doc;
    AddChild(doc.root(), "arm");
    // The encoding is taken before any curve is set, so an equal file on disk proves the curves
    // went only to the companion.
    const std::string plainMod = ModEncode(&Cha, Cha.pTop);
    SetCurves();
    Choose("dance.mod");
    FileSave(&Cha, doc.root(), doc.root());
    const QByteArray mod = Read(Path("dance.mod"));
    EXPECT_EQ(std::string(mod.constData(), size_t(mod.size())), plainMod) << "the .mod never holds curves";
    const QByteArray dance = Read(Path("dance.dance"));
    EXPECT_TRUE(dance.contains("\"curve\": \"in-out\"")) << "curves without a song need a companion too\n"
                                                         << dance.toStdString();
    EXPECT_FALSE(dance.contains("\"music\""));

    ResetSegmentCurves();
    prompter.shown.clear();
    // prompter.shown must stay empty: a matching pair opens without any notice.
    ASSERT_TRUE(LoadChosenFile(&Cha, false));
    EXPECT_TRUE(prompter.shown.empty());
    ExpectCurves("opened");

    // The recovery copy's bytes hold them, and opening the copy brings them back.
    const ChoreographyBytes copy = EncodeChoreography(&Cha, Cha.pTop, Path("dance.mod"));
    ASSERT_TRUE(copy.dance);
    QDir().mkpath(Path("copy"));
    Write(Path("copy/dance.mod"), QByteArray::fromStdString(copy.mod));
    Write(Path("copy/dance.dance"), QByteArray::fromStdString(*copy.dance));
    ResetSegmentCurves();
    ASSERT_TRUE(OpenRecoveredCopy(&Cha, Path("copy/dance.mod"), Path("dance.mod")));
    ExpectCurves("recovered");

    // A new character, a .mod without companion and an unreadable companion
    // play every segment linear.
    NewDocument(&Cha);
    EXPECT_TRUE(AllLinear()) << "new character";
    // Curves are set before each load, so a load that merely kept them would fail the linear
    // check.
    SetCurves();
    QFile::copy(Path("dance.mod"), Path("alone.mod"));
    Choose("alone.mod");
    ASSERT_TRUE(LoadChosenFile(&Cha, false));
    EXPECT_TRUE(AllLinear()) << "no companion";
    // One notice, and still linear: an unreadable companion is reported once, not fatally.
    Write(Path("alone.dance"), "{broken");
    SetCurves();
    prompter.shown.clear();
    ASSERT_TRUE(LoadChosenFile(&Cha, false));
    EXPECT_TRUE(AllLinear()) << "unreadable companion";
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("タイミングカーブなしで開きました")));

    // With neither song nor curves, a save writes no companion and removes
    // none it did not read.
    NewDocument(&Cha);
    Choose("plain.mod");
    FileSave(&Cha, Cha.pTop, Cha.pTop);
    EXPECT_FALSE(QFile::exists(Path("plain.dance")));
    // Curves taken out again: the companion that was read is written without them.
    Choose("dance.mod");
    ASSERT_TRUE(LoadChosenFile(&Cha, false));
    // The companion read for dance.mod is kept, so this save rewrites it and must drop the curves
    // key.
    ResetSegmentCurves();
    FileSave(&Cha, Cha.pTop, Cha.pTop);
    EXPECT_FALSE(Read(Path("dance.dance")).contains("curves"));
}

TEST_F(CurveDoc, BadCurveEntriesAreNamedInOneNoticeAndTheRestOpens) {
    FreshDocument doc;
    Choose("dance.mod");
    FileSave(&Cha, doc.root(), doc.root());
    // Four entries: slot 3 is valid, slot 4 names an unknown curve, slot 250 is past slot 199, and
    // slot 6 has x1 = 1.5; only slot 3 may apply.
    Write(Path("dance.dance"), R"({"format": "kavelin-dance", "version": 1, "curves": [
        {"slot": 3, "curve": "in-out"}, {"slot": 4, "curve": "bounce"},
        {"slot": 250, "curve": "in"}, {"slot": 6, "curve": "bezier:1.5,0,0.5,1"}]})");
    prompter.shown.clear();
    ASSERT_TRUE(LoadChosenFile(&Cha, false));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].caption, QStringLiteral("読込失敗"));
    const QString text = prompter.shown[0].text;
    // All three refusals, each with its reason, must appear in the single notice.
    for (const char* part : {"dance.danceのタイミングカーブのうち、次のものを読み飛ばしました",
                             "スロット 4 のカーブを読み飛ばしました: カーブ「bounce」は分かりません",
                             "スロット 250 は 0 から 199 までにない", "x は 0 から 1 までです"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_EQ(SegmentCurves[3], PresetCurve(CurveKind::EaseInOut));
    // The refused slots stay linear, not given some fallback curve.
    EXPECT_TRUE(SegmentCurves[4].IsLinear());
    EXPECT_TRUE(SegmentCurves[6].IsLinear());
}
