// The text encodings a game may be written in, as scenarios and save files number them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sorbeth {

enum TextEncoding : int {
  kShiftJis = 0,
  kEucJp = 1,
  kUtf8 = 2,
};

// The encoding of scenario text named by `ini.Charset`: UTF-8 when the value, with its ASCII
// letters lower-cased, is "utf-8"; Shift_JIS for anything else.
TextEncoding CharsetEncoding(std::string_view charset);

// True when `text` is entirely 7-bit ASCII (then every supported encoding reads it alike).
bool IsAscii(std::string_view text);

// Character stepping. Every reader of game text (the parser, expressions, system.ini, file names,
// the log) steps through characters with these, so that a character is the same bytes everywhere.
//
// The length in bytes of the character whose first byte is `lead`. ASCII is always one byte.
// Shift_JIS: 0x81-0x9F and 0xE0-0xFC begin two-byte characters. EUC-JP: 0x8E and 0xA1-0xF4.
// UTF-8: as many bytes as the lead byte has leading one bits; a stray continuation byte counts as
// one. Nothing here checks the trail bytes.
size_t CharacterLength(TextEncoding encoding, unsigned char lead);
// The table behind CharacterLength, for loops over long texts.
const std::array<uint8_t, 256>& CharacterLengths(TextEncoding encoding);
// The length of the character at `pos` of `text`, cut at the end of the text (a lead byte alone at
// the end is a character of one byte). `pos` must be inside the text.
size_t CharacterLengthAt(TextEncoding encoding, std::string_view text, size_t pos);
// True when `byte` begins a character of more than one byte; in UTF-8 every byte with its top bit
// set does (a stray continuation byte included), so no such byte is ever read as ASCII syntax.
bool IsLeadByte(TextEncoding encoding, unsigned char byte);
// True when `text` is well-formed UTF-8 of one- to four-byte sequences.
bool IsValidUtf8(std::string_view text);

}  // namespace sorbeth
