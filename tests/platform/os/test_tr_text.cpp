// Texts in the user's language without Qt: the Japanese as written until a
// program installs its translator, and numbers filled in after translating.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/tr_text.h"

namespace {

std::string Upper(const char* context, const char* text) {
    if (std::strcmp(context, "Files") == 0 && std::strcmp(text, "部品が%1個、上限は%2個です。") == 0)
        return "limit %2, parts %1.";
    return text;
}

TEST(TrText, JapaneseAsWrittenWithoutTranslator) {
    SetTranslateFunction(nullptr);
    EXPECT_EQ(KavTr("Files", "ファイルが見つかりません。"), "ファイルが見つかりません。");
    EXPECT_STREQ(KAV_TR_NOOP("Files", "フォルダです。"), "フォルダです。");
}

TEST(TrText, TranslatorThenArgumentsWhereTheLanguagePutsThem) {
    SetTranslateFunction(&Upper);
    EXPECT_EQ(FillArgs(KavTr("Files", "部品が%1個、上限は%2個です。"), {"3", "2"}), "limit 2, parts 3.");
    EXPECT_EQ(KavTr("Files", "ほかの文"), "ほかの文");
    SetTranslateFunction(nullptr);
}

TEST(TrText, FillArgs) {
    const struct {
        const char* pattern;
        std::initializer_list<std::string_view> args;
        const char* want;
    } cases[] = {
        {"部品%1個", {"18"}, "部品18個"},           {"%2と%1", {"a", "b"}, "bとa"}, {"%1%1", {"x"}, "xx"},
        {"%1 keeps %2", {"%2", "y"}, "%2 keeps y"},  // an argument's own %2 stays
        {"%3 without", {"a"}, "%3 without"},         // no third argument
        {"100% and %", {"a"}, "100% and %"},        {"%0 %a", {"a"}, "%0 %a"},
    };
    for (const auto& c : cases) EXPECT_EQ(FillArgs(c.pattern, c.args), c.want) << c.pattern;
}

}  // namespace
