// Linked into every test program: the tests check the programs' Japanese, the
// language they speak unless the locale is English. A developer whose locale
// is English runs them as everyone else does: before anything starts, an
// English locale is replaced by C.UTF-8 for the test and every program it
// runs. Japanese, C, POSIX and other locales stay as they are. Tests of the
// English set the locale of the programs they run themselves.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

bool IsEnglish(const char* locale) {
    return std::strncmp(locale, "en", 2) == 0 &&
           (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
}

const bool kJapaneseLocale = [] {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        if (IsEnglish(value)) {
            unsetenv("LC_ALL");
            unsetenv("LC_MESSAGES");
            setenv("LANG", "C.UTF-8", 1);
        }
        break;
    }
    return true;
}();

}  // namespace
