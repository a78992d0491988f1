// CP932 bytes (see sjis_bytes.h).
#include "sjis_bytes.h"

#include <iconv.h>

#include <cstring>

// Converts all of `in` with a fresh iconv descriptor; false on any error.
static bool Convert(const char* to, const char* from, std::string_view in, std::string* out) {
    // Sized once, before converting, at four bytes per input byte plus 16; a conversion needing
    // more room makes iconv fail and the call return false.
    out->clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string result;
    result.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = result.data();
    size_t dstLeft = result.size();
    // Success needs every input byte consumed: an invalid sequence, or one cut off at the end,
    // fails here.
    bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
    // The call with no input flushes what the descriptor still holds into the buffer.
    if (ok) ok = iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return false;
    result.resize(result.size() - dstLeft);
    *out = std::move(result);
    return true;
}

bool Cp932ToUtf8(std::string_view sjis, std::string* out) { return Convert("UTF-8", "CP932", sjis, out); }
bool Utf8ToCp932(std::string_view utf8, std::string* out) { return Convert("CP932", "UTF-8", utf8, out); }

size_t SjisPrefixLength(std::string_view sjis, size_t maxBytes) {
    size_t i = 0;
    while (i < sjis.size()) {
        const size_t n = IsSjisLeadByte(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
        // A lead byte always goes with its trail, and a pair that would pass maxBytes or the
        // text's end stops the prefix: for "A", a lead byte and its trail, with maxBytes 2, the
        // result is 1.
        if (i + n > maxBytes || i + n > sjis.size()) break;
        i += n;
    }
    return i;
}

void SjisCopyField(char* field, size_t size, std::string_view sjis) {
    std::memset(field, 0, size);
    if (size == 0) return;
    const size_t end = sjis.find('\0');
    if (end != std::string_view::npos) sjis = sjis.substr(0, end);
    // At most size - 1 bytes are copied, so the memset leaves the terminator.
    std::memcpy(field, sjis.data(), SjisPrefixLength(sjis, size - 1));
}

size_t FieldLength(const char* field, size_t size) { return strnlen(field, size); }
