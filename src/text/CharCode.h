// Character codes as the fonts take them: a double-byte code (lead byte * 256 + trail byte) or a
// single byte in Shift_JIS and EUC-JP games, the first UTF-16 unit in UTF-8 games.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/TextEncoding.h"

namespace sorbeth {

// The code of the encoded character at the start of `character`; 0 for an empty text or a byte
// sequence that is not a character of `encoding`.
int GetCharCode(std::string_view character, TextEncoding encoding);

// The Unicode code point a character code stands for; 0 when it stands for none (an unmapped
// double-byte code, a lone surrogate).
char32_t CharCodeToUnicode(uint16_t code, TextEncoding encoding);

// The full-width space of the game's encoding and the half-width one: cells without ink.
inline bool IsSpaceCode(uint16_t code, TextEncoding encoding) {
  return code == 32 || code == 0x3000 || (encoding == kShiftJis && code == 0x8140);
}
inline bool IsFullWidthSpaceCode(uint16_t code, TextEncoding encoding) {
  return code == 0x3000 || (encoding == kShiftJis && code == 0x8140);
}

}  // namespace sorbeth
