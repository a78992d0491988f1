// Numbers in the C locale's form, whatever the locale (see number_text.h).
#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace {

// Room for any double in fixed form with 30 decimals: 309 digits before the
// point.
constexpr size_t kRoom = 352;

template <typename... Form>
std::string Written(Form... form) {
    char buf[kRoom];
    const auto r = std::to_chars(buf, buf + sizeof buf, form...);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

template <typename T>
bool Parsed(std::string_view text, T* out) {
    T v;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (text.empty() || r.ec != std::errc() || r.ptr != end) return false;
    *out = v;
    return true;
}

}  // namespace

std::string NumberText(double v) { return Written(v); }

std::string NumberText(float v) { return Written(v); }

std::string NumberText(double v, int digits) {
    return Written(v, std::chars_format::general, std::clamp(digits, 1, 30));
}

std::string FixedNumberText(double v, int decimals) {
    return Written(v, std::chars_format::fixed, std::clamp(decimals, 0, 30));
}

bool ParseNumber(std::string_view text, double* out) { return Parsed(text, out); }

bool ParseNumber(std::string_view text, float* out) { return Parsed(text, out); }
