// kavconv on the command line, run as a program without a display: exit
// status, messages on stderr, and no output file after a refusal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "conv_fixture.h"

using namespace convtest;

namespace {

// Result of one kavconv run. exitCode stays -1 when the run timed out or did not end normally, and
// out and err then stay empty, so every exit-code check fails instead of hanging.
struct Outcome {
    int exitCode = -1;
    QByteArray out, err;
};

// `lang`: the locale kavconv runs in; none at all (Japanese) unless given.
Outcome Kavconv(const QString& cwd, const QStringList& args, int timeoutMs = 60000,
                const char* lang = nullptr) {
    // QProcess needs an application object. One is made only if none exists yet, and it is kept
    // for the whole program, so argc and argv are static to outlive it.
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    QProcess p;
    // No display at all: the command line must never need one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With LC_ALL, LC_MESSAGES and LANG removed, kavconv runs in the default locale, where the
    // tests below expect Japanese messages.
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QString::fromUtf8(var));
    // Only LANG is set, so it can take effect: LC_ALL and LC_MESSAGES, which would override it,
    // were removed above.
    if (lang) env.insert(QStringLiteral("LANG"), QString::fromUtf8(lang));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd);
    p.start(QStringLiteral(KAVCONV_PATH), args);
    Outcome r;
    // A run still going after timeoutMs, or one that crashed, is killed and waited for so no child
    // outlives the test. The default Outcome, with exitCode -1, is returned.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    // Output is read only after the process has finished. QProcess keeps stdout and stderr in
    // separate channels by default, which lets each test check them apart.
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

class ConvCli : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder holding m.txt, p.prt and short.txt. short.txt holds
    // only the first 1588 bytes of the motion text, which the converter must refuse because 158800
    // are needed.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("m.txt")), DistinctLegacy()));
        ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("p.prt")), NumberedPartList()));
        ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("short.txt")), DistinctLegacy().left(1588)));
    }
    QTemporaryDir dir;
};

TEST_F(ConvCli, ConvertsSilently) {
    Outcome r = Kavconv(dir.path(), {QStringLiteral("m.txt"), QStringLiteral("p.prt"), QStringLiteral("-o"),
                                     QStringLiteral("Out.MOD")});
    // stderr is attached to the failure, so a refusal's reason shows in the test log.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // Written exactly as named: no lower-casing, no added extension.
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("Out.MOD"))).size(), kOutputBytes);
}

TEST_F(ConvCli, FailuresExitWithOneAMessageAndNoFile) {
    struct Case {
        std::vector<const char*> args;
        const char* inMessage;
    } cases[] = {
        {{"missing.txt", "p.prt", "-o", "out.mod"}, "missing.txt"},
        {{"short.txt", "p.prt", "-o", "out.mod"}, "158800"},
        {{"m.txt", "missing.prt", "-o", "out.mod"}, "missing.prt"},
        {{"m.txt", "p.prt", "-o", "nofolder/out.mod"}, "out.mod"},
        {{"m.txt", "p.prt"}, "-o"},
        {{"m.txt", "-o", "out.mod"}, "kavconv MOTION"},
        {{"m.txt", "p.prt", "-x", "-o", "out.mod"}, "-x"},
        // Writing over an input would lose it.
        {{"m.txt", "p.prt", "-o", "m.txt"}, "m.txt"},
        // A device is no input, and is never read without end.
        {{"/dev/zero", "p.prt", "-o", "out.mod"}, "普通のファイルではありません"},
        {{"m.txt", "/dev/zero", "-o", "out.mod"}, "普通のファイルではありません"},
        {{"m.txt", "p.prt", "-o"}, "-o の後"},
        {{"m.txt", "p.prt", "-o", "a.mod", "-o", "b.mod"}, "二度"},
    };
    // All cases share one folder. After every refusal, the folder must still hold exactly the
    // three files from SetUp, and m.txt must be unchanged. A partial out.mod, or an m.txt
    // overwritten by the case that names it as output, would show here.
    for (const Case& c : cases) {
        QStringList args;
        for (const char* a : c.args) args << QString::fromUtf8(a);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        Outcome r = Kavconv(dir.path(), args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.inMessage)) << r.err.toStdString();
        EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral("m.txt"), QStringLiteral("p.prt"),
                                                    QStringLiteral("short.txt")}));
        EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("m.txt"))), DistinctLegacy());
    }
}

TEST_F(ConvCli, HelpAndVersionAnswerOnStandardOutput) {
    struct Case {
        const char* arg;
        std::vector<const char*> inOutput;
    } cases[] = {
        {"--help", {"使い方: kavconv MOTION.txt PARTS.prt -o OUT.mod", "--version"}},
        {"-h", {"使い方: kavconv MOTION.txt PARTS.prt -o OUT.mod"}},
        {"--version", {"kavconv 1.17\n"}},
        {"-v", {"kavconv 1.17\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        Outcome r = Kavconv(dir.path(), {QString::fromUtf8(c.arg)});
        // Help and version are answers, not errors: exit status 0 and nothing on stderr.
        EXPECT_EQ(r.exitCode, 0);
        for (const char* part : c.inOutput) EXPECT_TRUE(r.out.contains(part)) << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    // The version output is compared whole, so nothing may come before or after the single line.
    EXPECT_EQ(Kavconv(dir.path(), {QStringLiteral("--version")}).out, QByteArray("kavconv 1.17\n"));
}

TEST_F(ConvCli, EnglishLocaleGetsEnglishMessagesWithTheirNumbers) {
    struct Case {
        std::vector<const char*> args;
        const char* inMessage;
    } cases[] = {
        {{"short.txt", "p.prt", "-o", "out.mod"},
         "short.txt is too short.\nIt has only 1588 bytes, but 158800 are needed.\n"},
        {{"m.txt", "/dev/zero", "-o", "out.mod"},
         "It is not a regular file (devices and pipes cannot be read)."},
        {{"m.txt", "p.prt"}, "kavconv: name the output file with -o\nusage: kavconv"},
    };
    for (const Case& c : cases) {
        QStringList args;
        for (const char* a : c.args) args << QString::fromUtf8(a);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        // The English texts carry the same numbers as the Japanese ones: 1588 bytes found and
        // 158800 needed for short.txt.
        Outcome r = Kavconv(dir.path(), args, 60000, "en_US.UTF-8");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.inMessage)) << r.err.toStdString();
    }
}

TEST_F(ConvCli, FifoIsRefusedAtOnceAsInputAndAsOutput) {
    // The pipe is tried in each of the three places: the motion input, the part list and the
    // output name.
    ASSERT_EQ(::mkfifo(dir.filePath(QStringLiteral("pipe")).toLocal8Bit().constData(), 0600), 0);
    const std::vector<QStringList> cases = {
        {QStringLiteral("pipe"), QStringLiteral("p.prt"), QStringLiteral("-o"), QStringLiteral("out.mod")},
        {QStringLiteral("m.txt"), QStringLiteral("pipe"), QStringLiteral("-o"), QStringLiteral("out.mod")},
        {QStringLiteral("m.txt"), QStringLiteral("p.prt"), QStringLiteral("-o"), QStringLiteral("pipe")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        // Nobody ever opens the other end: a reader that waited would time out.
        Outcome r = Kavconv(dir.path(), args, 10000);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("普通のファイルではありません")) << r.err.toStdString();
        // No out.mod may exist after any of the three refusals, including the one where only an
        // input is the pipe.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.mod"))));
    }
}

TEST_F(ConvCli, ConvertedPartListLinesAreToldOnStandardError) {
    // Line 2 only reads as UTF-8; line 3 is ﾎｱ in CP932, kept without a word.
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("j.prt")), "a.x\n顔\x1b.x\nparts/\xCE\xB1.x\n"));
    // Converting a line is not a failure: the run exits 0 and writes its note only to stderr.
    Outcome r = Kavconv(dir.path(), {QStringLiteral("m.txt"), QStringLiteral("j.prt"), QStringLiteral("-o"),
                                     QStringLiteral("out.mod")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty());
    // One line, the escape character written out rather than sent to the terminal.
    EXPECT_EQ(r.err,
              QByteArray("kavconv: j.prtの2行目はUTF-8として読み、Shift-JISに変換しました: 顔\\x1b.x\n"));
    const QByteArray f = ReadBytes(dir.filePath(QStringLiteral("out.mod")));
    ASSERT_EQ(f.size(), kOutputBytes);
    // Record 1 is part 1 (line 1); record 12 is part 2 (line 2); record 3 is part 3.
    EXPECT_EQ(f.mid(259 + 11 * kRecord + 16267, 6), QByteArray("\x8A\xE7\x1b.x\0", 6));
    EXPECT_EQ(f.mid(259 + 3 * kRecord + 16267, 11), QByteArray("parts/\xCE\xB1.x\0", 11));
}

}  // namespace
