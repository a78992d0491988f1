// Whether a text holds Japanese, for the tests of the English. Qt Core only,
// so command-line and source tests can use it as well as window tests.
#pragma once

#include <QString>

// Hiragana, katakana, CJK ideographs and full-width forms: none of these
// belongs in an English text.
inline bool HasJapanese(const QString& s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}
