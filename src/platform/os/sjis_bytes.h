// CP932 (Shift-JIS) text as bytes, without Qt: what the choreography codec
// and the other readers need to cut and copy stored names. Conversions go
// through glibc's iconv. The conversions to and from QString are in sjis.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Lead byte of a two-byte CP932 character.
inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Raw byte conversions through iconv. Return false on any invalid or
// unrepresentable sequence.
bool Cp932ToUtf8(std::string_view sjis, std::string* out);
bool Utf8ToCp932(std::string_view utf8, std::string* out);

// Longest prefix of the CP932 string that fits in `maxBytes` without cutting a
// two-byte character.
size_t SjisPrefixLength(std::string_view sjis, size_t maxBytes);
// Copies a CP932 string into a zero-filled fixed field of `size` bytes, cut at
// a character boundary so that the terminator always fits.
void SjisCopyField(char* field, size_t size, std::string_view sjis);
// Length of a zero-terminated string in a fixed field (the field size when no
// terminator is found).
size_t FieldLength(const char* field, size_t size);
