// The three programs' command lines speak the locale's language: English
// under an English locale, Japanese as always under Japanese, C and POSIX.
#include <gtest/gtest.h>

#include "japanese_text.h"
#include "locale_run.h"

namespace {

using Outcome = LocaleRun;

// The result carries the exit code and the separate stdout and stderr texts read below, after the
// program is run with `locale`'s variable assignments.
Outcome Start(const char* program, const QStringList& args, const QStringList& locale) {
    return RunInLocale(QString::fromUtf8(program), args, locale);
}

// Each program's binary and one line of its --help in each language; the tests look for that line
// as a substring of the output.
const struct {
    const char* name;
    const char* path;
    const char* japaneseLine;  // a line of its help as it has always been
    const char* englishLine;
} kPrograms[] = {
    {"kavelin", KAVELIN_PATH, "開く振り付けファイル（省略可）", "The choreography file to open (optional)"},
    {"kavconv", KAVCONV_PATH, "使い方: kavconv MOTION.txt PARTS.prt -o OUT.mod",
     "usage: kavconv MOTION.txt PARTS.prt -o OUT.mod"},
    {"kavtool", KAVTOOL_PATH, "終了コード: 0 成功、1 読み込めないファイル、2 コマンドラインの誤り",
     "Exit codes: 0 success, 1 a file that cannot be read, 2 a wrong command line"},
};

TEST(HelpLanguage, EnglishUnderAnEnglishLocale) {
    // The second locale sets Japanese in LANG but en_GB in LC_ALL; under POSIX, LC_ALL overrides
    // LANG, so English is expected, even without a UTF-8 suffix.
    for (const QStringList& locale :
         {QStringList{QStringLiteral("LANG=en_US.UTF-8")},
          QStringList{QStringLiteral("LANG=ja_JP.UTF-8"), QStringLiteral("LC_ALL=en_GB")}})
        for (const auto& p : kPrograms) {
            const Outcome r = Start(p.path, {QStringLiteral("--help")}, locale);
            EXPECT_EQ(r.code, 0) << p.name;
            EXPECT_TRUE(r.out.contains(QString::fromUtf8(p.englishLine))) << p.name << "\n"
                                                                          << r.out.toStdString();
            // Finding the English line is not enough: no Japanese may be mixed into it.
            EXPECT_FALSE(HasJapanese(r.out)) << p.name << "\n" << r.out.toStdString();
        }
}

TEST(HelpLanguage, JapaneseAsAlwaysOtherwise) {
    // The empty entry passes no assignment at all, so the program runs without LANG. Every case
    // except English, including German, keeps the Japanese help.
    for (const char* lang : {"ja_JP.UTF-8", "C", "POSIX", "C.UTF-8", "de_DE.UTF-8", ""})
        for (const auto& p : kPrograms) {
            const Outcome r = Start(
                p.path, {QStringLiteral("--help")},
                *lang ? QStringList{QStringLiteral("LANG=") + QString::fromLatin1(lang)} : QStringList{});
            EXPECT_EQ(r.code, 0) << p.name << " " << lang;
            EXPECT_TRUE(r.out.contains(QString::fromUtf8(p.japaneseLine))) << p.name << " " << lang << "\n"
                                                                           << r.out.toStdString();
        }
}

// The mistakes go to stderr, not stdout.
TEST(HelpLanguage, CommandLineMistakesInEnglish) {
    const QStringList en{QStringLiteral("LANG=en_US.UTF-8")};
    const Outcome conv = Start(KAVCONV_PATH, {QStringLiteral("--bogus")}, en);
    // kavconv rejects an unknown option with exit code 1 and a message that starts with the
    // option.
    EXPECT_EQ(conv.code, 1);
    EXPECT_TRUE(conv.err.startsWith(QStringLiteral("kavconv: unknown option --bogus\n")))
        << conv.err.toStdString();
    EXPECT_FALSE(HasJapanese(conv.err)) << conv.err.toStdString();
    // A file that does not exist gives kavtool's exit code 1, which its help describes as a file
    // that cannot be read.
    const Outcome tool = Start(
        KAVTOOL_PATH, {QStringLiteral("mod"), QStringLiteral("check"), QStringLiteral("/no/such.mod")}, en);
    EXPECT_EQ(tool.code, 1);
    EXPECT_FALSE(HasJapanese(tool.err)) << tool.err.toStdString();
}

}  // namespace
