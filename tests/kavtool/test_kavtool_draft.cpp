// kavtool mod draft on the demo figure and a generated song (A B A B C B):
// the copy differs only in the drafted slots, every one of them on the beat
// the JSON names with the song placed in the companion, and the same seed
// writes the same bytes.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <string>

#include "drum_track.h"
#include "files/companion.h"
#include "files/modfile.h"
#include "model/pose_tools.h"
#include "playback/segment_steps.h"
#include "song_maker.h"

namespace {

// Returns an empty array when the file can't be opened, so a comparison between two files that
// both failed to be written would still pass.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits up to 120 seconds and stores standard output in `out`. A non-zero exit records a test
// failure with the tool's standard error but does not stop the test. A run that did not end
// normally returns -1.
int RunKavtool(const QStringList& args, QByteArray* out) {
    QProcess p;
    p.start(QStringLiteral(KAVTOOL_PATH), args);
    p.waitForFinished(120000);
    *out = p.readAllStandardOutput();
    if (p.exitCode() != 0) ADD_FAILURE() << p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Each slot from..to of the .mod `bytes` on the beat the JSON names, with
// the offset the companion keeps, naming a library slot, and its
// segment the curve the companion keeps.
void ExpectOnTheBeat(const QByteArray& bytes, const QByteArray& json, const Companion& c, int from, int to,
                     int first, int last) {
    // Checks the JSON's offset against the companion, then walks its slots in order.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_NEAR(o.value(QStringLiteral("offset")).toDouble(), c.music->offset, 1e-9);
    const QJsonArray filled = o.value(QStringLiteral("slots")).toArray();
    ASSERT_EQ(filled.size(), to - from + 1);
    // `steps` and `slot` carry over from one JSON slot to the next, so each segment before slot n
    // is counted once. The running sum is correct only while the JSON lists its slots in ascending
    // order.
    int64_t steps = 0, slot = 0;
    for (const QJsonValue& v : filled) {
        const QJsonObject s = v.toObject();
        const int n = s.value(QStringLiteral("slot")).toInt();
        const int library = s.value(QStringLiteral("library")).toInt();
        EXPECT_TRUE(library >= first && library <= last) << n;
        for (; slot < n; ++slot) {
            float speed;
            // Copies four raw bytes into a float with memcpy, which needs no alignment. They sit
            // at offset 76 in the block of slot `slot + 1` of the first record.
            std::memcpy(&speed, bytes.constData() + kModRecordsStart + size_t(slot + 1) * kModSlotSize + 76,
                        4);
            // Adds that segment's playback steps to the running count of steps before slot n.
            steps += PlaybackSegmentSteps(speed, 1000000);
        }
        // A step lasts 0.017 s and the tolerance is half a step. For example, 100 steps with
        // offset 0.5 give 2.2 s, so the JSON beat must lie within 2.1915 to 2.2085.
        EXPECT_NEAR(double(steps) * 0.017 + c.music->offset, s.value(QStringLiteral("beat")).toDouble(),
                    0.0085 + 1e-6)
            << n;
        // The first drafted slot is not checked. Each later slot needs a companion curve on the
        // same slot whose text equals the JSON's "curve".
        if (n > from) {
            bool curve = false;
            for (const CompanionCurve& k : c.curves)
                curve |= k.slot == n &&
                         CurveText(k.curve) == s.value(QStringLiteral("curve")).toString().toStdString();
            EXPECT_TRUE(curve) << n;
        }
    }
}

// Runs four drafts, and one redraft of the result, all into the same temporary folder.
TEST(KavtoolDraft, DraftsOnTheBeatAndKeepsEverySlotOutsideTheRange) {
    QTemporaryDir dir;
    const QString mod = dir.filePath(QStringLiteral("demo.mod")),
                  wav = dir.filePath(QStringLiteral("song.wav"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KAV_SOURCE_DIR "/samples/demo.mod"), mod));
    BarSong p;
    // Three chords give three kinds of section. A and B repeat, so repeated sections exist for
    // --mirror-repeats.
    const std::vector<std::vector<double>> chords = {{220, 277, 330}, {196, 247, 294}, {175, 220, 262}};
    // Each letter gives four bars, so the song has 24 bars. The loudness for each bar follows the
    // letter: 1.0 for A, 0.2 for B and 0.6 for C.
    for (const char* l = "ABABCB"; *l; ++l)
        for (int bar = 0; bar < 4; ++bar) {
            p.chords.push_back(chords[size_t(*l - 'A')]);
            p.loudness.push_back(*l == 'A' ? 1.0 : *l == 'B' ? 0.2 : 0.6);
        }
    ASSERT_TRUE(WriteWav(wav.toStdString(), MakeBarSong(p)));

    // The library: the demo's stored slots.
    const QByteArray in = ReadAll(mod);
    // Decodes the copy into a fresh document only to find which slots hold a pose.
    ModDecoder decoder;
    std::string why;
    ASSERT_EQ(ModDecode(reinterpret_cast<const unsigned char*>(in.data()), size_t(in.size()), &decoder, &why),
              ModError::None);
    _MOTIONDATA doc{};
    GameInit(&doc);
    ModCommit(&decoder, &doc, nullptr, nullptr);
    int first = -1, last = -1;
    for (int n = 0; n < kSlotCount; ++n)
        if (SlotHoldsPose(doc.pTop, n)) {
            if (first < 0) first = n;
            last = n;
        }
    // Frees the tree as soon as the scan is done; only `first` and `last` are used after this.
    FreeTree(&doc, nullptr, nullptr);
    // The library needs at least three slots from first to last.
    ASSERT_GE(last, first + 2);
    // Drafts from five slots past the library, for at most 41 slots, cut off at the last slot.
    const int from = last + 5, to = std::min(kSlotCount - 1, from + 40);

    // Each draft differs only in its output name, its seed and any extra arguments in `more`.
    auto draft = [&](const char* name, int seed, QByteArray* json, QStringList more = {}) {
        return RunKavtool(
            QStringList{QStringLiteral("mod"), QStringLiteral("draft"), mod, QStringLiteral("--library"),
                        QStringLiteral("%1-%2").arg(first).arg(last), QStringLiteral("--from"),
                        QString::number(from), QStringLiteral("--to"), QString::number(to),
                        QStringLiteral("--song"), wav, QStringLiteral("--seed"), QString::number(seed),
                        QStringLiteral("-o"), dir.filePath(QString::fromUtf8(name)),
                        QStringLiteral("--json")} +
                more,
            json);
    };
    QByteArray json, again, other;
    // Same seed, same bytes in the .mod, the JSON and the companion. A different seed must change
    // the .mod.
    ASSERT_EQ(draft("out.mod", 5, &json), 0);
    ASSERT_EQ(draft("same.mod", 5, &again), 0);
    ASSERT_EQ(draft("other.mod", 6, &other), 0);
    const QByteArray out = ReadAll(dir.filePath(QStringLiteral("out.mod")));
    EXPECT_EQ(out, ReadAll(dir.filePath(QStringLiteral("same.mod"))));
    EXPECT_EQ(json, again);
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("out.dance"))),
              ReadAll(dir.filePath(QStringLiteral("same.dance"))));
    EXPECT_NE(out, ReadAll(dir.filePath(QStringLiteral("other.mod"))));
    // Repeats mirrored: the same seed drafts the repeated sections otherwise.
    QByteArray mirrored;
    // With --mirror-repeats, the same seed gives JSON that differs from the plain draft.
    ASSERT_EQ(draft("mirrored.mod", 5, &mirrored, {QStringLiteral("--mirror-repeats")}), 0);
    EXPECT_NE(mirrored, json);

    // Outside from..to every byte as it was.
    ASSERT_EQ(out.size(), in.size());
    // The bytes after the header split into whole records, each holding kSlotCount slot blocks of
    // kModSlotSize bytes.
    const size_t records = (size_t(in.size()) - kModRecordsStart) / kModRecordSize;
    EXPECT_EQ(out.left(qsizetype(kModRecordsStart)), in.left(qsizetype(kModRecordsStart)));
    for (size_t rec = 0; rec < records; ++rec)
        for (int n = 0; n < kSlotCount; ++n) {
            // Only blocks of slots outside from..to are compared; the header was checked above.
            if (n >= from && n <= to) continue;
            const qsizetype at =
                qsizetype(kModRecordsStart + rec * kModRecordSize + size_t(n) * kModSlotSize);
            ASSERT_EQ(out.mid(at, kModSlotSize), in.mid(at, kModSlotSize)) << rec << " " << n;
        }

    Companion c;
    ASSERT_TRUE(ReadCompanion(ReadAll(dir.filePath(QStringLiteral("out.dance"))).toStdString(), &c, &why))
        << why;
    ASSERT_TRUE(c.music.has_value());
    // The companion records the drafted range as the one span it fitted.
    EXPECT_EQ(c.music->fitted, (std::vector<std::pair<int, int>>{{from, to}}));
    ExpectOnTheBeat(out, json, c, from, to, first, last);

    // Drafted again from a later slot with the song placed: the song stays,
    // the slots before keep their bytes, the new ones land on the beats.
    const int later = from + 10;
    QByteArray json2;
    // No --song is given here, so the song must come from out.dance beside out.mod.
    ASSERT_EQ(
        RunKavtool({QStringLiteral("mod"), QStringLiteral("draft"), dir.filePath(QStringLiteral("out.mod")),
                    QStringLiteral("--library"), QStringLiteral("%1-%2").arg(first).arg(last),
                    QStringLiteral("--from"), QString::number(later), QStringLiteral("--to"),
                    QString::number(to), QStringLiteral("--seed"), QStringLiteral("9"), QStringLiteral("-o"),
                    dir.filePath(QStringLiteral("later.mod")), QStringLiteral("--json")},
                   &json2),
        0);
    const QByteArray redrafted = ReadAll(dir.filePath(QStringLiteral("later.mod")));
    Companion c2;
    ASSERT_TRUE(ReadCompanion(ReadAll(dir.filePath(QStringLiteral("later.dance"))).toStdString(), &c2, &why))
        << why;
    ASSERT_TRUE(c2.music.has_value());
    EXPECT_EQ(c2.music->offset, c.music->offset);
    // The fitted range stays from..to, not later..to.
    EXPECT_EQ(c2.music->fitted, (std::vector<std::pair<int, int>>{{from, to}}));
    // In every record, the blocks of slots 0 to later-1 must match the first draft byte for byte.
    for (size_t rec = 0; rec < records; ++rec) {
        const qsizetype at = qsizetype(kModRecordsStart + rec * kModRecordSize);
        ASSERT_EQ(redrafted.mid(at, qsizetype(size_t(later) * kModSlotSize)),
                  out.mid(at, qsizetype(size_t(later) * kModSlotSize)))
            << rec;
    }
    ExpectOnTheBeat(redrafted, json2, c2, later, to, first, last);
}

}  // namespace
