// Numbers as files and other programs read them. printf's "%g" and strtod
// follow the C library's locale, which Qt's start-up sets from the user's: a
// German or French desktop would write and expect "0,5". These never look at
// the locale: a '.' always, and the same text on every desktop.
#pragma once

#include <string>
#include <string_view>

// The shortest text that reads back as the same value: "0.34", "1e-07", "-0";
// "inf", "-inf" and "nan" for the values that are not finite. The float form
// is shorter where the value was a float all along (0.34f is "0.34", not
// "0.3400000035762787").
std::string NumberText(double v);
std::string NumberText(float v);
// As "%.*g" writes it in the C locale: at most `digits` significant digits,
// no trailing zeros.
std::string NumberText(double v, int digits);
// As "%.*f" writes it in the C locale: `decimals` decimals (0 to 30).
std::string FixedNumberText(double v, int decimals);

// The whole of `text` as a decimal number ("-1.5", "2e3", "inf", "nan"; no
// '+', no spaces); false for anything else, the empty text included, with
// *out untouched. The caller decides whether infinities and NaN are welcome.
bool ParseNumber(std::string_view text, double* out);
bool ParseNumber(std::string_view text, float* out);
