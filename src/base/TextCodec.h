// Conversion between the text encodings a game may be written in and UTF-8, the encoding of
// everything that reaches the desktop (window title, message boxes, console and log files).
// Declared here for every layer; implemented on iconv in platform/posix/TextCodec.cpp.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/TextEncoding.h"

namespace sorbeth {

// Converts `text` between two iconv encodings ("CP932", "EUC-JP", "ISO-2022-JP", "UTF-8",
// "UTF-16LE", ...). Bytes that are invalid in `from` become one '?' each and the conversion goes
// on; an incomplete character at the end becomes one '?'. Returns false in `ok` (when given) only
// when the pair of encodings is not supported, in which case the text is returned unchanged.
std::string ConvertText(std::string_view text, const char* from, const char* to,
                        bool* ok = nullptr);

// Like ConvertText, but reports failure (true) when any byte of `text` is invalid or incomplete
// in `from`; `out` then holds nothing useful.
bool ConvertTextStrict(std::string_view text, const char* from, const char* to, std::string& out);

// iconv's name for a text encoding kind; Shift_JIS is read as CP932 (the Windows code page),
// which keeps 0x5C a backslash and knows the vendor characters.
const char* IconvName(TextEncoding encoding);

// Game text to UTF-8 (no copy semantics beyond the conversion; UTF-8 text is returned as is).
std::string GameTextToUtf8(std::string_view text, TextEncoding encoding);
// Game text to UTF-8, checked also when the game is written in UTF-8: converted text goes to
// `utf8` piece by piece, and each byte that is not valid in `encoding` (or begins a character
// cut off at the end) goes to `invalid` in its place. Returns the number of such bytes.
long GameTextToUtf8(std::string_view text, TextEncoding encoding,
                    const std::function<void(std::string_view)>& utf8,
                    const std::function<void(unsigned char)>& invalid);
// UTF-8 to game text.
std::string Utf8ToGameText(std::string_view text, TextEncoding encoding);

}  // namespace sorbeth
