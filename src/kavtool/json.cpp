// kavtool's text and JSON output (see json.h).
#include "json.h"

#include <cmath>
#include <cstdio>

#include "platform/os/number_text.h"
#include "platform/os/sjis_bytes.h"

namespace {

constexpr size_t kFieldSize = 255;

void AppendHex(std::string* s, const char* form, unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, form, v);
    *s += buf;
}

// The code point of the UTF-8 character at `i` (well formed: iconv made it),
// and its length in *n. Characters of three and four bytes only need to be
// told from control characters.
unsigned CodePoint(std::string_view s, size_t i, size_t* n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80 || i + 1 >= s.size()) {
        *n = 1;
        return c;
    }
    const unsigned c1 = static_cast<unsigned char>(s[i + 1]) & 0x3f;
    if (c < 0xe0) {
        *n = 2;
        return (c & 0x1fu) << 6 | c1;
    }
    *n = c < 0xf0 ? 3 : 4;
    return 0x800;
}

bool IsControl(unsigned u) { return u < 0x20 || (u >= 0x7f && u < 0xa0); }

// UTF-8 text with quotes and backslashes (in JSON) and control characters escaped.
void AppendEscaped(std::string* out, std::string_view utf8, bool json) {
    for (size_t i = 0; i < utf8.size();) {
        size_t n;
        const unsigned u = CodePoint(utf8, i, &n);
        if (IsControl(u)) {
            AppendHex(out, json ? "\\u%04x" : "\\x%02x", u);
        } else if (json && (u == '"' || u == '\\')) {
            *out += '\\';
            *out += char(u);
        } else {
            out->append(utf8.substr(i, n));
        }
        i += n;
    }
}

}  // namespace

std::string FloatText(float v, bool json) {
    if (!std::isfinite(v)) return json ? "null" : (std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf"));
    return NumberText(v);
}

std::string FloatsText(const float* v, int n, bool json) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? (json ? ", " : " ") : "") + FloatText(v[i], json);
    return s + "]";
}

std::string JsonString(std::string_view utf8) {
    std::string s = "\"";
    AppendEscaped(&s, utf8, true);
    return s + "\"";
}

std::string NameText(const char* field, bool json) {
    const std::string_view sjis(field, FieldLength(field, kFieldSize));
    std::string out = json ? "\"" : "", utf8;
    // Most names convert whole.
    if (Cp932ToUtf8(sjis, &utf8)) {
        AppendEscaped(&out, utf8, json);
        return json ? out + "\"" : out;
    }
    for (size_t i = 0; i < sjis.size();) {
        const unsigned char b = static_cast<unsigned char>(sjis[i]);
        const size_t n = IsSjisLeadByte(b) && i + 1 < sjis.size() ? 2 : 1;
        if (!Cp932ToUtf8(sjis.substr(i, n), &utf8)) {
            // Only the first byte is known bad; its partner may start a character.
            AppendHex(&out, json ? "\\\\x%02x" : "\\x%02x", b);
            ++i;
            continue;
        }
        AppendEscaped(&out, utf8, json);
        i += n;
    }
    return json ? out + "\"" : out;
}
