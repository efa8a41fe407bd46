// The line-breaking sets: characters that may not begin a line and characters that may not end
// one. A character is its encoded byte string, so the defaults differ per encoding.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextEncoding.h"

namespace sorbeth {

using KinsokuSet = std::set<std::string>;

// The default sets of `encoding`: the one-byte punctuation always, and for Shift_JIS and UTF-8
// the Japanese punctuation and brackets in that encoding's bytes (EUC-JP keeps the one-byte
// sets only).
KinsokuSet DefaultNoLineStart(TextEncoding encoding);
KinsokuSet DefaultNoLineEnd(TextEncoding encoding);

// `text` cut into characters of `encoding` (a character cut off by the end keeps the bytes
// there are).
std::vector<std::string> SplitCharacters(std::string_view text, TextEncoding encoding);

}  // namespace sorbeth
