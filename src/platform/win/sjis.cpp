// CP932 conversions to and from QString (see sjis.h).
#include "sjis.h"

QString SjisToQString(std::string_view sjis) {
    std::string utf8;
    if (Cp932ToUtf8(sjis, &utf8)) return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // Convert what can be converted, character by character.
    QString text;
    for (size_t i = 0; i < sjis.size();) {
        const size_t n = IsSjisLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
        if (Cp932ToUtf8(sjis.substr(i, n), &utf8))
            text += QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        else
            text += QChar(0xFFFD);
        i += n;
    }
    return text;
}

bool QStringToSjis(const QString& text, std::string* out) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp932(std::string_view(utf8.constData(), size_t(utf8.size())), out);
}
