// kavtool mod ease and mod pose --from --step: the curves written beside a
// copy of the .mod with the rest of its companion kept, refusals that write
// nothing, the playback's frames with their curves, and curves written with a
// '.' under a locale whose numbers have a comma.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "comma_locale.h"
#include "files/companion.h"
#include "files/modfile.h"
#include "locale_run.h"
#include "tree_fixture.h"

namespace {

struct ToolRun {
    int code;
    QByteArray out, err;
};

// In the test's own locale, or in the one given ("LC_NUMERIC=de_DE.UTF-8").
ToolRun Kavtool(const QStringList& args, const QStringList& locale = {}) {
    if (!locale.isEmpty()) {
        const LocaleRun r = RunInLocale(QStringLiteral(KAVTOOL_PATH), args, locale);
        return {r.code, r.out.toUtf8(), r.err.toUtf8()};
    }
    QProcess p;
    p.start(QStringLiteral(KAVTOOL_PATH), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

class KavtoolCurves : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void Write(const char* name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(Path(name)).absolutePath());
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read(const char* name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The root and a part that turns 90° about Y from slot 2 to slot 3, at
    // speed 0.0625 (16 steps a segment).
    QByteArray Turn() {
        FreshDocument doc;
        MOTIONOBJ* p = AddChild(doc.root(), "p");
        D3DXMatrixRotationY(&p->mSlotRot[3], float(M_PI / 2));
        D3DXMatrixRotationY(&p->mSlotRot[4], float(M_PI / 2));
        for (float& s : Cha.Speed) s = 0.0625f;
        const std::string img = ModEncode(&Cha, doc.root());
        return QByteArray(img.data(), qsizetype(img.size()));
    }
    ToolRun Ease(const char* in, const char* range, const char* curve, const char* out,
                 const QStringList& locale = {}) {
        return Kavtool({QStringLiteral("mod"), QStringLiteral("ease"), Path(in), QStringLiteral("--slots"),
                        QString::fromUtf8(range), QStringLiteral("--curve"), QString::fromUtf8(curve),
                        QStringLiteral("-o"), Path(out)},
                       locale);
    }
    // The part's turn about Y (degrees) at frame `step` of playing from slot 2.
    double Degrees(const char* mod, int step, QJsonObject* json = nullptr) {
        const ToolRun r =
            Kavtool({QStringLiteral("mod"), QStringLiteral("pose"), Path(mod), QStringLiteral("--from"),
                     QStringLiteral("2"), QStringLiteral("--step"), QString::number(step),
                     QStringLiteral("--speeds"), QStringLiteral("per-slot"), QStringLiteral("--json")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        if (json) *json = o;
        const QJsonArray w =
            o[QStringLiteral("parts")].toArray()[1].toObject()[QStringLiteral("world")].toArray();
        return std::atan2(w[8].toDouble(), w[10].toDouble()) * 180.0 / M_PI;
    }
};

}  // namespace

TEST_F(KavtoolCurves, EaseCopiesTheModAndWritesItsCompanionKeepingTheRest) {
    Write("a/in.mod", Turn());
    Write("a/in.dance", R"({"format": "kavelin-dance", "version": 1, "zeta": 7,
        "music": {"path": "songs/track.ogg", "bpm": 120}, "curves": [{"slot": 7, "curve": "hold"}]})");
    QDir().mkpath(Path("b"));
    ToolRun r = Ease("a/in.mod", "2-4", "in-out", "b/out.mod");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(Read("b/out.mod"), Read("a/in.mod"));
    const QByteArray dance = Read("b/out.dance");
    Companion c;
    std::string error;
    ASSERT_TRUE(ReadCompanion(std::string_view(dance.data(), size_t(dance.size())), &c, &error)) << error;
    const TimingCurve inOut = PresetCurve(CurveKind::EaseInOut);
    EXPECT_EQ(c.curves, (std::vector<CompanionCurve>{
                            {2, inOut}, {3, inOut}, {4, inOut}, {7, PresetCurve(CurveKind::Hold)}}));
    ASSERT_TRUE(c.music);
    // The song still found from the new folder, the rest kept, the pair named.
    EXPECT_EQ(QDir(Path("b")).absoluteFilePath(QString::fromStdString(c.music->path)),
              Path("a/songs/track.ogg"));
    EXPECT_EQ(c.music->bpm, 120.0);
    EXPECT_EQ(c.unknown, "{\"zeta\":7}");
    const QByteArray mod = Read("b/out.mod");
    ASSERT_TRUE(c.mod);
    EXPECT_EQ(*c.mod, ModCheckOf(std::string_view(mod.data(), size_t(mod.size()))));

    // In place, one slot back to linear.
    r = Ease("b/out.mod", "3", "linear", "b/out.mod");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray again = Read("b/out.dance");
    ASSERT_TRUE(ReadCompanion(std::string_view(again.data(), size_t(again.size())), &c, &error));
    EXPECT_EQ(c.curves.size(), 3u);
    EXPECT_EQ(c.curves[1].slot, 4);
}

TEST_F(KavtoolCurves, EaseRefusesBadInputAndWritesNothing) {
    Write("in.mod", Turn());
    Write("bad/in.mod", Turn());
    Write("bad/in.dance",
          R"({"format": "kavelin-dance", "version": 1, "curves": [{"slot": 4, "curve": "bounce"}]})");
    Write("broken/in.mod", Turn());
    Write("broken/in.dance", "{");
    // A camera key that cannot be read is told as one, not as a curve.
    Write("badcam/in.mod", Turn());
    Write("badcam/in.dance", R"({"format": "kavelin-dance", "version": 1, "camera": {"keys": [)"
                             R"({"time": 0, "eye": [0, 1, -5], "target": [0, 1, 0], "next": "bounce"}]}})");
    Write("notmod/in.mod", "not a choreography");
    const struct {
        const char* in;
        const char* range;
        const char* curve;
        const char* reason;
        const char* notSaid = nullptr;
    } cases[] = {
        {"in.mod", "2-200", "in", "スロットは 0 から 199 まで"},
        {"in.mod", "5-2", "in", "スロットは 0 から 199 まで"},
        {"in.mod", "-1-3", "in", "スロットは 0 から 199 まで"},
        {"in.mod", "a-b", "in", "番号の範囲を A-B"},
        {"in.mod", "2-4", "bounce", "カーブ「bounce」は分かりません"},
        {"in.mod", "2-4", "bezier:1.2,0,0.5,1", "x は 0 から 1 までです"},
        {"in.mod", "2-4", "bezier:0.1,x,0.5,1", "「x」は数ではありません"},
        {"in.mod", "2-4", "bezier:0.1,0.5,1", "数が4つ要ります"},
        {"bad/in.mod", "2-4", "in", "スロット 4 のカーブを読み飛ばしました", "カメラキー"},
        {"badcam/in.mod", "2-4", "in", "in.dance: カメラキーを読めません。", "タイミングカーブ"},
        {"broken/in.mod", "2-4", "in", "JSON として読めません"},
        {"notmod/in.mod", "2-4", "in", "ファイルが違います"},
        {"missing.mod", "2-4", "in", "missing.mod"},
    };
    for (const auto& c : cases) {
        const ToolRun r = Ease(c.in, c.range, c.curve, "out/out.mod");
        EXPECT_EQ(r.code, 1) << c.in << " " << c.range << " " << c.curve;
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.reason))) << c.reason << "\n"
                                                                                    << r.err.toStdString();
        if (c.notSaid)
            EXPECT_FALSE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.notSaid)))
                << r.err.toStdString();
        EXPECT_FALSE(QDir(Path("out")).exists()) << "nothing written";
    }
    // A command line without its parts is a usage error.
    EXPECT_EQ(Kavtool({QStringLiteral("mod"), QStringLiteral("ease"), Path("in.mod"),
                       QStringLiteral("--slots"), QStringLiteral("2-4")})
                  .code,
              2);
}

// Frame K of playing from slot A: 0 is slot A's pose, the curve of each
// segment shapes its steps, hold keeps the start until the last step.
TEST_F(KavtoolCurves, PoseAtAStepFollowsTheCurves) {
    Write("turn.mod", Turn());
    ASSERT_EQ(Ease("turn.mod", "3", "in", "in.mod").code, 0);
    ASSERT_EQ(Ease("turn.mod", "3", "hold", "hold.mod").code, 0);
    QJsonObject o;
    EXPECT_NEAR(Degrees("turn.mod", 0, &o), 0.0, 1e-6);
    EXPECT_EQ(o[QStringLiteral("playing")].toInt(), 2);
    EXPECT_NEAR(Degrees("turn.mod", 8), 45.0, 1e-3);
    EXPECT_NEAR(Degrees("in.mod", 8, &o), 90.0 * 0.3154, 0.01);
    EXPECT_EQ(o[QStringLiteral("playing")].toInt(), 3);
    EXPECT_EQ(o[QStringLiteral("fraction")].toDouble(), 0.5);
    EXPECT_NEAR(o[QStringLiteral("weight")].toDouble(), 0.3154, 1e-4);
    for (int k : {1, 8, 15}) EXPECT_NEAR(Degrees("hold.mod", k), 0.0, 1e-6) << k;
    EXPECT_NEAR(Degrees("hold.mod", 16), 90.0, 1e-4);
    EXPECT_NEAR(Degrees("hold.mod", 17), 90.0, 1e-4) << "the next segment holds the same turn";

    // Step 0 is the slot's own pose, as `mod pose FILE SLOT` prints it.
    const ToolRun slot = Kavtool({QStringLiteral("mod"), QStringLiteral("pose"), Path("in.mod"),
                                  QStringLiteral("2"), QStringLiteral("--json")});
    ASSERT_EQ(slot.code, 0);
    Degrees("in.mod", 0, &o);
    EXPECT_EQ(o[QStringLiteral("parts")],
              QJsonDocument::fromJson(slot.out).object()[QStringLiteral("parts")]);

    // Past the last slot's end, and bad numbers.
    const ToolRun past =
        Kavtool({QStringLiteral("mod"), QStringLiteral("pose"), Path("turn.mod"), QStringLiteral("--from"),
                 QStringLiteral("198"), QStringLiteral("--step"), QStringLiteral("17"),
                 QStringLiteral("--speeds"), QStringLiteral("per-slot")});
    EXPECT_EQ(past.code, 1);
    EXPECT_TRUE(QString::fromUtf8(past.err).contains(QStringLiteral("16 フレームで終わります")))
        << past.err.toStdString();
    for (const char* from : {"200", "-1"})
        EXPECT_EQ(Kavtool({QStringLiteral("mod"), QStringLiteral("pose"), Path("turn.mod"),
                           QStringLiteral("--from"), QString::fromLatin1(from), QStringLiteral("--step"),
                           QStringLiteral("1")})
                      .code,
                  1)
            << from;
}

// A desktop whose "Formats" write "0,5": the curve is still stored with
// points, and the next open, in the same locale, reads it and keeps it.
TEST_F(KavtoolCurves, CurvesWrittenInACommaLocaleReadBack) {
    SKIP_WITHOUT_COMMA_LOCALE();
    const QStringList comma = {QStringLiteral("LANG=C.UTF-8"),
                               QStringLiteral("LC_NUMERIC=") + QString::fromLatin1(kCommaLocale)};
    Write("in.mod", Turn());
    ToolRun r = Ease("in.mod", "2", "bezier:0.25,0.1,0.25,1", "out.mod", comma);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(Read("out.dance").contains("\"bezier:0.25,0.1,0.25,1\"")) << Read("out.dance").toStdString();
    r = Ease("out.mod", "3", "in", "out.mod", comma);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray dance = Read("out.dance");
    Companion c;
    std::string error;
    ASSERT_TRUE(ReadCompanion(std::string_view(dance.data(), size_t(dance.size())), &c, &error)) << error;
    EXPECT_TRUE(c.leftOut.empty()) << c.leftOut.front();
    TimingCurve bezier;
    ASSERT_TRUE(MakeBezierCurve(0.25f, 0.1f, 0.25f, 1.0f, &bezier));
    EXPECT_EQ(c.curves, (std::vector<CompanionCurve>{{2, bezier}, {3, PresetCurve(CurveKind::EaseIn)}}));
}
