// Texts in the user's language without Qt (see tr_text.h).
#include "tr_text.h"

#include <atomic>

namespace {
// Null while no translator is installed; atomic because KavTr may run on any thread while it is
// replaced.
std::atomic<TranslateFunction> gTranslate{nullptr};
}  // namespace

void SetTranslateFunction(TranslateFunction f) { gTranslate.store(f); }

std::string KavTr(const char* context, const char* text) {
    if (TranslateFunction f = gTranslate.load()) return f(context, text);
    return text;
}

std::string FillArgs(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Only %1 to %9 count: %1 names args[0], and "%0" or a lone '%' are copied as they stand.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t n = size_t(pattern[i + 1] - '1');
            if (n < args.size()) {
                out += *(args.begin() + n);
                // The digit goes with the '%': "%2 of %1" with {"a", "b"} gives "b of a".
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
