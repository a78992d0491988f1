// Numbers as files and other programs read them: the shortest text that
// reads back, printf's forms in the C locale, and whole-text parsing, the
// same under a locale whose numbers have a comma.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "comma_locale.h"
#include "platform/os/number_text.h"

namespace {

void CheckTexts(const char* where) {
    SCOPED_TRACE(where);
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {NumberText(0.34f), "0.34"},
        {NumberText(1e-7f), "1e-07"},
        {NumberText(-0.0f), "-0"},
        {NumberText(0.1 + 0.2), "0.30000000000000004"},
        {NumberText(double(0.34f)), "0.3400000035762787"},
        {NumberText(std::numeric_limits<double>::infinity()), "inf"},
        {NumberText(12.3456789, 6), "12.3457"},
        {NumberText(2.5, 6), "2.5"},
        {NumberText(1234567.0, 3), "1.23e+06"},
        {FixedNumberText(6.0, 6), "6.000000"},
        {FixedNumberText(-0.125, 2), "-0.12"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

    for (float v : {0.34f, 1.56f, -1.0f / 3, 1e-38f, 3.4e38f, 123456789.0f}) {
        float back = 0;
        ASSERT_TRUE(ParseNumber(NumberText(v), &back)) << NumberText(v);
        EXPECT_EQ(back, v);
    }
    double d = 0;
    ASSERT_TRUE(ParseNumber("6.000000", &d));
    EXPECT_EQ(d, 6.0);
    ASSERT_TRUE(ParseNumber("-2.5e3", &d));
    EXPECT_EQ(d, -2500.0);
    for (const char* bad : {"", "6,5", "6.5s", " 6", "+6", "N/A", "1e999"}) {
        d = 7;
        EXPECT_FALSE(ParseNumber(bad, &d)) << bad;
        EXPECT_EQ(d, 7) << bad;
    }
}

}  // namespace

TEST(NumberText, WritesAndReadsAPointInEveryLocale) {
    CheckTexts("C locale");
    SKIP_WITHOUT_COMMA_LOCALE();
    CommaLocaleScope comma;
    CheckTexts(kCommaLocale);
}
