// The language of the programs: the locale's, the editor's setting over it,
// and the catalogue found beside the program.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "platform/win/settings.h"
#include "platform/win/translations.h"

namespace {

// The cases show the order of lookup: LC_ALL wins over LC_MESSAGES, which wins over LANG, and an
// empty value counts as unset. Only the language code "en" is English, with or without a region,
// codeset or modifier; "eng", "C", "POSIX" and every other language give false.
TEST(Language, LocaleIsEnglish) {
    const struct {
        const char *all, *messages, *lang;
        bool english;
    } cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", true},
        {nullptr, nullptr, "en_GB", true},
        {nullptr, nullptr, "en", true},
        {nullptr, nullptr, "en@quot", true},
        {nullptr, nullptr, "ja_JP.UTF-8", false},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "C.UTF-8", false},
        {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, "de_DE.UTF-8", false},  // any other language stays Japanese
        {nullptr, nullptr, "eng", false},
        {nullptr, nullptr, nullptr, false},    // nothing set: as the programs have always been
        {"", "", "en_US.UTF-8", true},         // empty is unset
        {"C", nullptr, "en_US.UTF-8", false},  // LC_ALL first
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", false},
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", true},
        {"en_US.UTF-8", "ja_JP.UTF-8", "C", true},
    };
    // A null variable is printed as "-" so that a failing row can be told apart from one holding
    // an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(LocaleIsEnglish(c.all, c.messages, c.lang), c.english)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
}

// Points the user-scope QSettings paths for both the native and INI formats at a fresh temporary
// directory. Each test therefore starts with no stored language and never writes to the real user
// settings.
class LanguageSettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }
    QTemporaryDir dir_;
};

TEST_F(LanguageSettingTest, KeptAndOverTheLocale) {
    // With nothing stored the setting is System, and EnglishChosen then follows the locale; an
    // explicit English or Japanese choice ignores it.
    EXPECT_EQ(LanguageSetting(), UiLanguage::System);
    qputenv("LC_ALL", "en_US.UTF-8");
    EXPECT_TRUE(EnglishChosen(LanguageSetting()));
    EXPECT_FALSE(EnglishChosen(UiLanguage::Japanese));
    qputenv("LC_ALL", "C");
    EXPECT_FALSE(EnglishChosen(LanguageSetting()));
    EXPECT_TRUE(EnglishChosen(UiLanguage::English));
    // Removed so that LC_ALL does not leak into later tests.
    qunsetenv("LC_ALL");

    for (UiLanguage l : {UiLanguage::English, UiLanguage::Japanese, UiLanguage::System}) {
        SetLanguageSetting(l);
        EXPECT_EQ(LanguageSetting(), l);
    }
    // A stored value that is none of the known choices reads back as System.
    QSettings(QStringLiteral("Kavelin"), QStringLiteral("Kavelin"))
        .setValue(QStringLiteral("view/language"), QStringLiteral("fr"));
    EXPECT_EQ(LanguageSetting(), UiLanguage::System);
}

}  // namespace
