// The language of the programs' texts. Every text is written in Japanese and
// stays so by default; English comes from the catalogue kavelin_en.qm, built
// from translations/kavelin_en.ts. Qt's own texts (button labels, file
// dialogs, command-line help) follow: Japanese from Qt's translations,
// English as Qt has them.
#pragma once

#include <QString>

#include "settings.h"

// `text` (Japanese, UTF-8) in the user's language, from the context
// `context`: QCoreApplication::translate for the rooms that include no Qt
// header of their own (catalogue tools know it as translate).
QString TrText(const char* context, const char* text);

// Installs Qt's Japanese translations into the running application. False when
// they are not installed (package qt6-translations-l10n); Qt then stays English.
bool InstallQtJapanese();  // call once per application instance

// Whether a locale's messages are English: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty names the locale, English when its
// language is "en" ("en", "en_GB", "en_US.UTF-8", "en@quot"). Everything else
// is Japanese, "C" and "POSIX" included, as the programs have always been.
// Null stands for unset.
bool LocaleIsEnglish(const char* lcAll, const char* lcMessages, const char* lang);
bool SystemIsEnglish();  // the same for this process's environment

// English for the editor: its setting, or the system's language when set so.
bool EnglishChosen(UiLanguage setting);

// Where the catalogues are: <program folder>/../share/kavelin/translations for
// an installed program, else the build tree's translations folder (programs
// and tests sit two folders below the build folder). Empty when neither has
// the catalogue.
QString TranslationsFolder();

// The application's texts in English (true) or Japanese (false), once per
// application instance. English loads the catalogue and sends the texts of
// the rooms without Qt through it; false when it cannot be found, and then
// the texts stay Japanese. Japanese installs Qt's Japanese texts.
bool InstallLanguage(bool english);
