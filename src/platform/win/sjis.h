// Text stored in files is CP932 (Shift-JIS); Qt works in UTF-16. These are the
// only places where one becomes the other. The build forbids implicit
// conversions from char* to QString, so a CP932 name cannot reach Qt by mistake.
// The byte-level helpers, which need no Qt, are in sjis_bytes.h.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/os/sjis_bytes.h"

// CP932 bytes to text; bytes that are not CP932 become U+FFFD.
QString SjisToQString(std::string_view sjis);
// Text to CP932. Returns false (and leaves *out empty) when a character has no
// CP932 form.
bool QStringToSjis(const QString& text, std::string* out);
