// kavtool's sub-commands speak the locale's language: their help, the
// mistakes of their command lines and their refusals are English under an
// English locale, with the names and numbers in place, and as they have
// always been under C. A reason from the file readers below comes in the
// same language, render's own application included.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "japanese_text.h"
#include "locale_run.h"

namespace {

struct Outcome {
    int code = -1;
    QString text;  // standard output and standard error
};

Outcome Kavtool(const QStringList& args, const char* lang) {
    const LocaleRun r = RunInLocale(QStringLiteral(KAVTOOL_PATH), args,
                                    {QStringLiteral("LANG=") + QString::fromLatin1(lang)});
    return {r.code, r.out + r.err};
}

TEST(KavtoolLanguage, EverySubCommandInTheLocalesLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // "@video" stands for a video file in the temporary folder.
    const struct {
        std::vector<const char*> args;
        int code;
        const char* english;
        const char* japanese;
    } cases[] = {
        {{"render", "--help"}, 0, "Renders a choreography as a video.", "振り付けを動画に書き出します。"},
        {{"export", "--help"}, 0, "usage: kavtool export FILE.mod", "使い方: kavtool export FILE.mod"},
        {{"import", "--help"}, 0, "makes a figure from a glTF scene", "glTF のシーンから人形を作る"},
        {{"import"}, 2, "usage: kavtool import", "使い方: kavtool import"},
        {{"music", "--help"}, 0, "usage: kavtool music analyze", "使い方: kavtool music analyze"},
        {{"mod", "pose", "--help"}, 0, "usage: kavtool mod pose", "使い方: kavtool mod pose"},
        {{"mod", "ease", "--help"}, 0, "usage: kavtool mod ease", "使い方: kavtool mod ease"},
        {{"mod", "fit-beats", "--help"}, 0, "usage: kavtool mod fit-beats", "使い方: kavtool mod fit-beats"},
        {{"x"}, 2, "usage: kavtool x FILE.x", "使い方: kavtool x FILE.x"},
        {{"frobnicate"},
         2,
         "kavtool: there is no sub-command frobnicate.\nusage: kavtool mod dump",
         "kavtool: frobnicate というサブコマンドはありません。\n使い方: kavtool mod dump"},
        {{"mod", "ease", "a.mod", "--slots", "9-3", "--curve", "in", "-o", "b.mod"},
         1,
         "kavtool: --slots 9-3: give slots from 0 to 199, the first not after the last.\n",
         "kavtool: --slots 9-3: スロットは 0 から 199 "
         "まで、始めが終わりより後にならないように指定してください。\n"},
        {{"mod", "pose", "a.mod", "--from", "250", "--step", "0"},
         1,
         "kavtool: --from 250: slots go from 0 to 199.\n",
         "kavtool: --from 250: スロットは 0 から 199 までです。\n"},
        {{"mod", "pose", "/no/such.mod", "3"},
         1,
         "kavtool: /no/such.mod: The file does not exist.\n",
         "kavtool: /no/such.mod: ファイルが見つかりません。\n"},
        {{"render", "a.mod", "-o", "@video", "--from", "0", "--to", "1", "--size", "7"},
         1,
         "kavtool: --size 7: give width x height (for example 780x640).\n",
         "kavtool: --size 7: 幅x高さ (例 780x640) で指定してください。\n"},
        {{"render", "/no/such.mod", "-o", "@video", "--from", "0", "--to", "1"},
         1,
         "kavtool: /no/such.mod: The file does not exist.\n",
         "kavtool: /no/such.mod: ファイルが見つかりません。\n"},
    };
    for (const auto& c : cases) {
        QStringList args;
        for (const char* a : c.args)
            args << (std::strcmp(a, "@video") == 0 ? dir.filePath(QStringLiteral("out.mp4"))
                                                   : QString::fromUtf8(a));
        const std::string what = args.join(QLatin1Char(' ')).toStdString();
        const Outcome en = Kavtool(args, "en_US.UTF-8");
        EXPECT_EQ(en.code, c.code) << what;
        EXPECT_TRUE(en.text.contains(QString::fromUtf8(c.english))) << what << "\n" << en.text.toStdString();
        EXPECT_FALSE(HasJapanese(en.text)) << what << "\n" << en.text.toStdString();
        const Outcome ja = Kavtool(args, "C");
        EXPECT_EQ(ja.code, c.code) << what;
        EXPECT_TRUE(ja.text.contains(QString::fromUtf8(c.japanese))) << what << "\n" << ja.text.toStdString();
    }
}

// The sub-commands kavtool has.
const QStringList kCommands = {
    QStringLiteral("mod"),         QStringLiteral("x"),           QStringLiteral("import"),
    QStringLiteral("export"),      QStringLiteral("export-html"), QStringLiteral("render"),
    QStringLiteral("camera-auto"), QStringLiteral("stage"),       QStringLiteral("music")};

// Each sub-command once, in the order first named, of the matches of
// `pattern`'s first group in `text`.
QStringList Named(const QString& text, const QString& pattern) {
    QStringList words;
    for (const QRegularExpressionMatch& m : QRegularExpression(pattern).globalMatch(text))
        if (!words.contains(m.captured(1))) words << m.captured(1);
    return words;
}

// The help's usage line, its list of forms and the usage after a mistake
// name every sub-command, in either language.
TEST(KavtoolLanguage, EveryListNamesEverySubCommand) {
    for (const char* lang : {"en_US.UTF-8", "C"}) {
        SCOPED_TRACE(lang);
        const Outcome help = Kavtool({QStringLiteral("--help")}, lang);
        ASSERT_EQ(help.code, 0);
        const QRegularExpressionMatch usage =
            QRegularExpression(QStringLiteral("\\(([a-z|-]+)\\) \\.\\.\\.")).match(help.text);
        ASSERT_TRUE(usage.hasMatch()) << help.text.toStdString();
        EXPECT_EQ(usage.captured(1).split(QLatin1Char('|')), kCommands) << help.text.toStdString();
        // The forms: the lines that start with a sub-command, before the options.
        const QString forms =
            help.text.left(help.text.indexOf(QRegularExpression(QStringLiteral("\\n\\S*: *\\n"))));
        EXPECT_EQ(Named(forms, QStringLiteral("(?:^|\\n)  ([a-z][a-z-]*) ")), kCommands)
            << forms.toStdString();
        const Outcome wrong = Kavtool({QStringLiteral("frobnicate")}, lang);
        EXPECT_EQ(wrong.code, 2);
        EXPECT_EQ(Named(wrong.text, QStringLiteral("\\bkavtool ([a-z][a-z-]*)")), kCommands)
            << wrong.text.toStdString();
    }
}

}  // namespace
