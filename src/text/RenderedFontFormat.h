// The pre-rendered font file (".rft"): a magic, an index of (offset, length) pairs with one entry
// per character code of the file's code ranges, and one image file per glyph.
//
//   offset 0   "rft0", "rft1", "rft2" or "rft3"
//   offset 4   8 bytes per entry, little-endian: offset of the glyph's bytes from the start of
//              the file, their length
//
// Codes are Shift-JIS double-byte codes or single bytes; an "rft3" file whose header says
// CHARSET=UTF-8 is indexed by UTF-16 unit instead. The entry of code 0 of an "rft3" file is its
// header: an INI text with the section FONT.
#pragma once

#include <cstdint>
#include <string_view>

namespace sorbeth {

enum class RftMagic { kNone, kRft0, kRft1, kRft2, kRft3 };

constexpr uint32_t kRftMagicSize = 4;
constexpr uint32_t kRftEntrySize = 8;

// The magic of the file's first four bytes; kNone for anything else (or fewer bytes).
RftMagic ParseRftMagic(std::string_view head);

// The number of the index entry of `code`: the entries of the ranges before the code's range plus
// the code's place in its range. False when the code lies outside every range of the file.
// `unicode` selects the UTF-16 ranges of an "rft3" file.
bool RftEntryNumber(RftMagic magic, bool unicode, uint32_t code, uint32_t& number);
// Where the entry `number` sits in the file.
inline uint64_t RftEntryPosition(uint32_t number) {
  return kRftMagicSize + uint64_t{kRftEntrySize} * number;
}

// The header of an "rft3" file.
struct CRftHeader {
  bool unicode = false;  // CHARSET=UTF-8
  int strikeoutSize = 0;
  int strikeoutPosition = 0;  // rows from the top of the cell
  int underscoreSize = 0;
  int underscorePosition = 0;
  bool color32 = false;  // glyph images carry 4 bytes per pixel
};
CRftHeader ParseRftHeader(std::string_view iniText);

}  // namespace sorbeth
