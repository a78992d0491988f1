// A locale whose numbers have a decimal comma (de_DE.UTF-8, what a German
// desktop's "Formats" setting gives), for the round trips of numbers through
// files. It is made with localedef when missing and the tests run as root
// (the package locales has its sources); where it cannot be made, the tests
// that need it skip with the reason.
#pragma once

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

inline constexpr char kCommaLocale[] = "de_DE.UTF-8";

// Empty when the locale is there (made now if need be), else why it is not.
inline std::string CommaLocaleMissing() {
    static const std::string why = []() -> std::string {
        auto usable = [] {
            locale_t l = newlocale(LC_ALL_MASK, kCommaLocale, nullptr);
            if (!l) return false;
            const bool comma = std::strcmp(nl_langinfo_l(RADIXCHAR, l), ",") == 0;
            freelocale(l);
            return comma;
        };
        // Asked of a child first: the C library remembers a locale it did
        // not find, so this process looks only once it is there. Made as a
        // folder of its own, not in the archive, which a process that found
        // no archive never looks at again; one maker at a time, as test
        // programs run side by side.
        const std::string there = "[ \"$(LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null)\" = , ]";
        if (std::system(there.c_str()) != 0) {
            if (geteuid() != 0)
                return std::string(kCommaLocale) +
                       " is not installed; as root: localedef -i de_DE -f UTF-8 de_DE.UTF-8";
            const std::string make =
                "flock /tmp/kavelin-comma-locale.lock sh -c '" + there +
                " || localedef --no-archive -i de_DE -f UTF-8 de_DE.UTF-8' >/dev/null 2>&1";
            (void)std::system(make.c_str());
        }
        if (!usable())
            return "localedef could not make " + std::string(kCommaLocale) +
                   " (is the package locales installed?)";
        return {};
    }();
    return why;
}

// The C library's locale set to the comma locale for the life of the scope,
// as Qt's start-up sets it from the user's, then put back.
class CommaLocaleScope {
public:
    CommaLocaleScope() : saved_(setlocale(LC_ALL, nullptr)) { setlocale(LC_ALL, kCommaLocale); }
    ~CommaLocaleScope() { setlocale(LC_ALL, saved_.c_str()); }
    CommaLocaleScope(const CommaLocaleScope&) = delete;
    CommaLocaleScope& operator=(const CommaLocaleScope&) = delete;

private:
    std::string saved_;
};

// In a test body: skips the rest of the test, saying why, without the locale.
#define SKIP_WITHOUT_COMMA_LOCALE()                                                   \
    if (const std::string commaMissing = CommaLocaleMissing(); !commaMissing.empty()) \
    GTEST_SKIP() << commaMissing
