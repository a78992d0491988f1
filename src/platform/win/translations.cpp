// The language of the programs' texts (see translations.h).
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdlib>
#include <cstring>

#include "platform/os/tr_text.h"

namespace {

// The base name of the English catalogue. TranslationsFolder looks for this name with ".qm" added,
// and InstallLanguage loads it by this name.
const QString kCatalogue = QStringLiteral("kavelin_en");

// This is the translate function given to the code without Qt. It hands back the translated text
// as UTF-8 through toStdString.
std::string TranslateUtf8(const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
}

}  // namespace

QString TrText(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

bool InstallQtJapanese() {
    // Owned by the application, so a later application instance gets its own.
    auto* t = new QTranslator(QCoreApplication::instance());
    // If loading or installing fails, the translator is deleted at once rather than left as a
    // child of the application, and the caller gets false.
    if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    return true;
}

bool LocaleIsEnglish(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* name = nullptr;
    // The first variable that is non-null and non-empty decides, even when it is not English. With
    // LC_ALL empty, LC_MESSAGES "C" and LANG "en_US", the name is "C", so the result is false.
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) {
            name = v;
            break;
        }
    if (!name || std::strncmp(name, "en", 2) != 0) return false;
    const char next = name[2];
    // Checking the character after "en" keeps names like "eng" or "enx" from counting, while
    // "en_GB", "en.UTF-8" and "en@quot" pass.
    return next == '\0' || next == '_' || next == '.' || next == '@';
}

bool SystemIsEnglish() {
    return LocaleIsEnglish(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

bool EnglishChosen(UiLanguage setting) {
    if (setting == UiLanguage::System) return SystemIsEnglish();
    return setting == UiLanguage::English;
}

QString TranslationsFolder() {
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& rel :
         {QStringLiteral("/../share/kavelin/translations"), QStringLiteral("/../../translations")}) {
        // cleanPath folds the "..". A program in /opt/k/bin first checks
        // /opt/k/share/kavelin/translations, then the translations folder two levels above the
        // program folder.
        const QString dir = QDir::cleanPath(app + rel);
        if (QFileInfo(dir + QLatin1Char('/') + kCatalogue + QStringLiteral(".qm")).isFile()) return dir;
    }
    return {};
}

bool InstallLanguage(bool english) {
    if (!english) return InstallQtJapanese();
    const QString dir = TranslationsFolder();
    auto* t = new QTranslator(QCoreApplication::instance());
    // An empty folder skips the load entirely. SetTranslateFunction is reached only after a
    // successful install, so on any failure the texts of the code without Qt are not rerouted.
    if (dir.isEmpty() || !t->load(kCatalogue, dir) || !QCoreApplication::installTranslator(t)) {
        delete t;
        // Japanese throughout rather than English menus over Japanese dialogs.
        InstallQtJapanese();
        return false;
    }
    SetTranslateFunction(&TranslateUtf8);
    return true;
}
