// Texts for people in the rooms without Qt. Every text is written in Japanese,
// UTF-8, and marked so that the catalogue tools (lupdate) collect it:
//
//   KAV_TR_NOOP("Files", "ファイルが見つかりません。")   only marked; the table keeps
//                                                     the Japanese, whoever shows it
//                                                     translates it (context and text)
//   KavTr("Files", "ファイルが見つかりません。")         the text in the user's language now
//   FillArgs(KavTr("Files", "部品が%1個です。"), {n})  the same, %1 … %9 filled in after
//                                                     translating, so the numbers can
//                                                     move where the language puts them
//
// Without a translator (tests, Japanese users) every text comes back as
// written. The programs install the translator (platform/win) at start.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#define KAV_TR_NOOP(context, text) text

// Returns the translation of `text` (UTF-8) in `context`, or `text` itself.
// Called from any thread; the translator must be too.
using TranslateFunction = std::string (*)(const char* context, const char* text);
void SetTranslateFunction(TranslateFunction f);

std::string KavTr(const char* context, const char* text);
// Replaces %1 … %9 in `pattern` by args[0] … args[8] as they are (an
// argument's own "%2" stays); a number without an argument stays too.
std::string FillArgs(std::string_view pattern, std::initializer_list<std::string_view> args);
