// kavtool stage check and stage pose, run as a user would: what a stage
// holds, every bad stage refused with its reason (exit 1) or a dancer left out
// with a notice, never a crash; and the posed dancers' world positions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Exit code, or -1 if the tool crashed, with its two output streams.
struct ToolRun {
    int code;
    QByteArray out, err;
};

// Waits up to 60 seconds for the tool to finish.
ToolRun Kavtool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(KAVTOOL_PATH), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

class KavtoolStage : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Each test gets its own copy of demo.mod, so stages written to the same folder can name it as
    // "demo.mod".
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(KAV_SOURCE_DIR "/samples/demo.mod"),
                                dir.filePath(QStringLiteral("demo.mod"))));
    }
    // Uses EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns
    // a value. Returns the full path for passing to the tool.
    QString Write(const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Wraps raw dancer text in a stage with a 120 BPM song. The caller supplies the
    // comma-separated JSON values that go inside the array.
    static QByteArray Stage(const QByteArray& dancers) {
        return "{\"format\": \"kavelin-stage\", \"version\": 1, \"music\": {\"path\": \"s.mp3\", \"bpm\": "
               "120}, "
               "\"dancers\": [" +
               dancers + "]}";
    }
};

}  // namespace

TEST_F(KavtoolStage, CheckTellsWhatTheStageHolds) {
    Write("bad.mod", "not a choreography");
    // There are four dancers. gone.mod does not exist and bad.mod holds no choreography, so two
    // dancers remain, both on demo.mod, which is one choreography.
    const ToolRun r =
        Kavtool({QStringLiteral("stage"), QStringLiteral("check"),
                 Write("show.stage", Stage("{\"mod\": \"demo.mod\", \"x\": 1.5, \"mirror\": true},"
                                           "{\"mod\": \"demo.mod\", \"delayBeats\": 2},"
                                           "{\"mod\": \"gone.mod\"}, {\"mod\": \"bad.mod\"}"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.contains(QStringLiteral("踊り手 2 人、振り付け 1 つ"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("120 BPM"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("位置 (1.5, 0)"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("左右反転"))) << out.toStdString();
    // Two beats at 120 BPM last one second, which the tool reports as 59 steps.
    EXPECT_TRUE(out.contains(QStringLiteral("遅れ 2 拍 + 0 秒 = 59 ステップ"))) << out.toStdString();
    // The missing file and the one that is no choreography: a notice each, their dancers left out.
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("gone.mod"))) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("bad.mod"))) << r.err.toStdString();
}

TEST_F(KavtoolStage, CheckRefusesABadStageWithItsReason) {
    QByteArray many;
    // Ten thousand dancers, to go past the limit the tool enforces.
    for (int i = 0; i < 10000; ++i) many += QByteArray(i ? "," : "") + "{\"mod\": \"demo.mod\"}";
    // A folder named like a choreography, which a dancer may not use as its .mod.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mod")));
    // A named pipe in place of a stage file. Opening it for reading could block, so the tool must
    // refuse it as not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.stage"))).constData(), 0600), 0);
    const struct {
        const char* name;
        QByteArray bytes;  // empty: the file is made otherwise
        const char* reason;
    } cases[] = {
        {"many.stage", Stage(many), "多すぎ"},
        {"self.stage", Stage("{\"mod\": \"self.stage\"}"), "自分自身"},
        {"folder.stage", Stage("{\"mod\": \"folder.mod\"}"), "フォルダ"},
        {"broken.stage", "{\"format\": \"kavelin-stage\", \"version\": 1, \"dancers\": [", "JSON"},
        {"types.stage", "{\"format\": \"kavelin-stage\", \"version\": \"one\", \"dancers\": []}", "version"},
        {"pipe.stage", "", "普通のファイル"},
        {"absent.stage", "", "absent.stage"},
    };
    for (const auto& c : cases) {
        // Cases with empty bytes are not written: the pipe already exists and the absent stage
        // must stay missing.
        const QString path =
            c.bytes.isEmpty() ? dir.filePath(QString::fromUtf8(c.name)) : Write(c.name, c.bytes);
        const ToolRun r = Kavtool({QStringLiteral("stage"), QStringLiteral("check"), path});
        // A refusal exits with 1, gives the reason on standard error and prints nothing on
        // standard output.
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.out.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
    // Dancers with bad values are left out, each with its reason, and the rest dance.
    const ToolRun r = Kavtool({QStringLiteral("stage"), QStringLiteral("check"),
                               Write("some.stage", Stage("{\"mod\": \"demo.mod\"}, {\"mod\": \"demo.mod\", "
                                                         "\"x\": \"far\"}, 12, {\"facing\": 3}"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("踊り手 1 人")));
    EXPECT_EQ(r.err.count("読み飛ばしました"), 3) << r.err.toStdString();
}

TEST_F(KavtoolStage, PosePlacesEachDancerOnTheFloor) {
    const QString stage =
        Write("pair.stage", Stage("{\"mod\": \"demo.mod\"},"
                                  "{\"mod\": \"demo.mod\", \"x\": 3, \"z\": -2, \"facing\": 90}"));
    const ToolRun r = Kavtool({QStringLiteral("stage"), QStringLiteral("pose"), stage,
                               QStringLiteral("--step"), QStringLiteral("0"), QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray dancers = QJsonDocument::fromJson(r.out).object()[QStringLiteral("dancers")].toArray();
    ASSERT_EQ(dancers.size(), 2);
    const QJsonArray a = dancers[0].toObject()[QStringLiteral("parts")].toArray();
    const QJsonArray b = dancers[1].toObject()[QStringLiteral("parts")].toArray();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 3);
    // Parts are compared by index, which assumes both dancers list their parts in the same order.
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QJsonArray pa = a[i].toObject()[QStringLiteral("position")].toArray();
        const QJsonArray pb = b[i].toObject()[QStringLiteral("position")].toArray();
        // Turned a quarter about the vertical: (x, y, z) goes to (z, y, -x), then moved.
        EXPECT_NEAR(pb[0].toDouble(), pa[2].toDouble() + 3, 1e-4) << i;
        EXPECT_NEAR(pb[1].toDouble(), pa[1].toDouble(), 1e-4) << i;
        EXPECT_NEAR(pb[2].toDouble(), -pa[0].toDouble() - 2, 1e-4) << i;
    }
}

TEST_F(KavtoolStage, ArrangePlacesTheDancersInTheirOrderAndKeepsTheRest) {
    // "lights" and "hat" are fields the arrangement must carry over unchanged.
    const QString in = Write("in.stage",
                             "{\"format\": \"kavelin-stage\", \"version\": 1, \"lights\": 3, \"dancers\": ["
                             "{\"mod\": \"a.mod\", \"facing\": 45}, {\"mod\": \"b.mod\", \"mirror\": true},"
                             "{\"mod\": \"c.mod\", \"delayBeats\": 2, \"hat\": \"red\"}]}");
    const QString out = dir.filePath(QStringLiteral("out.stage"));
    const ToolRun r =
        Kavtool({QStringLiteral("stage"), QStringLiteral("arrange"), in, QStringLiteral("--formation"),
                 QStringLiteral("line"), QStringLiteral("--spacing"), QStringLiteral("1.5"),
                 QStringLiteral("-o"), out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(o[QStringLiteral("lights")].toInt(), 3);
    const QJsonArray d = o[QStringLiteral("dancers")].toArray();
    ASSERT_EQ(d.size(), 3);
    const char* mods[] = {"a.mod", "b.mod", "c.mod"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d[i].toObject()[QStringLiteral("mod")].toString(), QString::fromLatin1(mods[i]));
        // A line of three dancers centred on 0 with spacing 1.5 gives x = -1.5, 0 and 1.5.
        EXPECT_DOUBLE_EQ(d[i].toObject()[QStringLiteral("x")].toDouble(), 1.5 * (i - 1));
        EXPECT_DOUBLE_EQ(d[i].toObject()[QStringLiteral("z")].toDouble(), 0.0);
    }
    EXPECT_EQ(d[0].toObject()[QStringLiteral("facing")].toDouble(), 45);
    EXPECT_TRUE(d[1].toObject()[QStringLiteral("mirror")].toBool());
    EXPECT_EQ(d[2].toObject()[QStringLiteral("hat")].toString(), QStringLiteral("red"));
    // An unknown formation and an empty one are both usage errors, exit 2.
    for (const char* bad : {"hexagon", ""}) {
        const ToolRun wrong =
            Kavtool({QStringLiteral("stage"), QStringLiteral("arrange"), in, QStringLiteral("--formation"),
                     QString::fromLatin1(bad), QStringLiteral("--spacing"), QStringLiteral("1"),
                     QStringLiteral("-o"), out});
        EXPECT_EQ(wrong.code, 2) << bad;
    }
}
