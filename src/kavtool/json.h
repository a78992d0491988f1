// How kavtool writes numbers and names, for a terminal and as JSON: the one
// writer of every command's output.
#pragma once

#include <string>
#include <string_view>

// The shortest text that reads back as the same float. JSON has no
// infinities or NaN: null there, "inf", "-inf" and "nan" in text.
std::string FloatText(float v, bool json);
// `n` floats as "[a b c]", or "[a, b, c]" in JSON.
std::string FloatsText(const float* v, int n, bool json);
// UTF-8 text as a JSON string: quotes and backslashes escaped, control
// characters (C0, DEL, C1) as \u001b.
std::string JsonString(std::string_view utf8);
// A stored CP932 text (a fixed 255-byte field) as it may safely reach a
// terminal or a JSON reader: control characters are escaped, as \x1b in text
// and \u001b in JSON, and bytes that are not CP932 are shown as \xNN in both
// (JSON cannot hold a raw byte). Everything else is the text in UTF-8; in JSON
// it comes with its quotes.
std::string NameText(const char* field, bool json);
