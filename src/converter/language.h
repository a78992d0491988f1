// Kavconv's language: Japanese as always, English when the locale's language
// is English. The English texts are the editor's catalogue, kavelin_en.qm.
#pragma once

namespace kavconv {

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty names
// the locale; English when its language is "en" ("en", "en_US.UTF-8",
// "en@quot"), else Japanese, "C" and "POSIX" included. Null stands for unset.
bool LocaleIsEnglish(const char* lcAll, const char* lcMessages, const char* lang);
bool SystemIsEnglish();  // the same for this process's environment

// Installs the texts of `english` into the running application: the
// catalogue from <program folder>/../share/kavelin/translations, or the build
// tree's translations folder; Japanese installs Qt's own Japanese texts.
// False when the catalogue is missing: the texts then stay Japanese.
bool InstallLanguage(bool english);

}  // namespace kavconv
