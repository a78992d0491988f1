// Kavconv's language (see language.h).
#include "language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>
#include <cstdlib>
#include <cstring>

#include "conv_prompter.h"

namespace kavconv {

// An empty variable counts as unset, so LC_ALL="" falls through to LC_MESSAGES. "en" is English
// only when followed by the end, '_', '.' or '@': "eng" and "en-US" are not.
bool LocaleIsEnglish(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* name = nullptr;
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) {
            name = v;
            break;
        }
    if (!name || std::strncmp(name, "en", 2) != 0) return false;
    const char next = name[2];
    return next == '\0' || next == '_' || next == '.' || next == '@';
}

bool SystemIsEnglish() {
    return LocaleIsEnglish(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

// Japanese installs only Qt's texts. English tries the installed share folder, then the build
// tree; a translator that fails to load or install is deleted, and if neither folder works, Qt's
// Japanese texts are installed and the result is false.
bool InstallLanguage(bool english) {
    if (!english) return InstallQtJapanese();
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& rel :
         {QStringLiteral("/../share/kavelin/translations"), QStringLiteral("/../../translations")}) {
        const QString dir = QDir::cleanPath(app + rel);
        if (!QFileInfo(dir + QStringLiteral("/kavelin_en.qm")).isFile()) continue;
        auto* t = new QTranslator(QCoreApplication::instance());
        if (t->load(QStringLiteral("kavelin_en"), dir) && QCoreApplication::installTranslator(t)) return true;
        delete t;
    }
    InstallQtJapanese();
    return false;
}

}  // namespace kavconv
