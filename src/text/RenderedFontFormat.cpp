/*
 * Maps character codes to index entries of pre-rendered font files. Each magic has a list of
 * inclusive code ranges, and a code's entry number is its place in its range plus the sizes of all
 * ranges before it. The file also recognises the magic and reads the header's FONT keys.
 */
#include "text/RenderedFontFormat.h"

#include <span>

#include "base/Ini.h"

namespace sorbeth {
namespace {

struct CCodeRange {
  uint32_t first;
  uint32_t last;
};

// The two tables differ only in where the first double-byte range starts, 0x8141 against 0x8140,
// so double-byte codes of "rft0" have entry numbers one lower than in "rft1".
constexpr CCodeRange kRft0Ranges[] = {
    {33, 126}, {161, 223}, {0x8141, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
constexpr CCodeRange kRft1Ranges[] = {
    {33, 126}, {161, 223}, {0x8140, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
// The lone code 0 comes first, so the header is entry 0 whether or not the file is Unicode.
constexpr CCodeRange kRft3ShiftJisRanges[] = {{0, 0},           {33, 126},        {161, 223},
                                              {0x8140, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
constexpr CCodeRange kRft3UnicodeRanges[] = {{0, 0}, {33, 126}, {128, 0xD7FF}, {0xE000, 0xFFFF}};

std::span<const CCodeRange> RangesOf(RftMagic magic, bool unicode) {
  switch (magic) {
    case RftMagic::kRft0:
      return kRft0Ranges;
    case RftMagic::kRft1:
    case RftMagic::kRft2:
      return kRft1Ranges;
    case RftMagic::kRft3:
      if (unicode) return kRft3UnicodeRanges;
      return kRft3ShiftJisRanges;
    case RftMagic::kNone:
      break;
  }
  return {};
}

}  // namespace

RftMagic ParseRftMagic(std::string_view head) {
  if (head.size() < kRftMagicSize || head.substr(0, 3) != "rft") return RftMagic::kNone;
  switch (head[3]) {
    case '0':
      return RftMagic::kRft0;
    case '1':
      return RftMagic::kRft1;
    case '2':
      return RftMagic::kRft2;
    case '3':
      return RftMagic::kRft3;
  }
  return RftMagic::kNone;
}

bool RftEntryNumber(RftMagic magic, bool unicode, uint32_t code, uint32_t& number) {
  uint32_t before = 0;
  for (const CCodeRange& range : RangesOf(magic, unicode)) {
    if (code >= range.first && code <= range.last) {
      // For "rft1", code 161 is entry 94 (after the 94 codes 33 to 126) and 0x8140 is entry 157;
      // code 32 lies in no range and fails.
      number = before + (code - range.first);
      return true;
    }
    before += range.last - range.first + 1;
  }
  return false;
}

CRftHeader ParseRftHeader(std::string_view iniText) {
  CIni ini;
  ini.Parse(iniText);
  CRftHeader header;
  header.unicode = ini.ReadString("FONT", "CHARSET", "") == "UTF-8";
  header.strikeoutSize = ini.ReadInt("FONT", "STRIKEOUT_SIZE", 0);
  header.strikeoutPosition = ini.ReadInt("FONT", "STRIKEOUT_POSITION", 0);
  header.underscoreSize = ini.ReadInt("FONT", "UNDERSCORE_SIZE", 0);
  header.underscorePosition = ini.ReadInt("FONT", "UNDERSCORE_POSITION", 0);
  header.color32 = ini.ReadBool("FONT", "COLOR_32", false);
  return header;
}

}  // namespace sorbeth
