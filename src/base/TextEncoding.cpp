/*
 * Picks the scenario encoding from a charset name and answers character lengths from three
 * 256-entry tables, one per encoding, built at compile time by MakeLengthTable and indexed by lead
 * byte. CharacterLength, CharacterLengthAt and IsLeadByte all read these tables. IsValidUtf8
 * reuses the UTF-8 table after its own check of the lead byte.
 */
#include "base/TextEncoding.h"

#include <algorithm>

namespace sorbeth {

TextEncoding CharsetEncoding(std::string_view charset) {
  // Lower-casing touches ASCII letters only; a double-byte character can never make the value
  // equal to the ASCII name, so a byte-wise comparison of equal lengths decides.
  constexpr std::string_view kUtf8Name = "utf-8";
  // A value of a different length can never match, so "utf8" or an empty value is Shift_JIS at
  // once.
  if (charset.size() != kUtf8Name.size()) return kShiftJis;
  for (size_t i = 0; i < charset.size(); ++i) {
    char c = charset[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kUtf8Name[i]) return kShiftJis;
  }
  return kUtf8;
}

bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

namespace {

using LengthTable = std::array<uint8_t, 256>;

constexpr LengthTable MakeLengthTable(TextEncoding encoding) {
  LengthTable table{};
  for (int b = 0; b < 256; ++b) {
    int length = 1;
    switch (encoding) {
      case kShiftJis:
        if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) length = 2;
        break;
      case kEucJp:
        if ((b >= 0xA1 && b <= 0xF4) || b == 0x8E) length = 2;
        break;
      case kUtf8:
        if (b & 0x80) {
          int ones = 0;
          while (ones < 8 && (b & (0x80 >> ones))) ++ones;
          length = std::max(ones, 1);
        }
        break;
    }
    table[b] = static_cast<uint8_t>(length);
  }
  return table;
}

constexpr LengthTable kShiftJisLengths = MakeLengthTable(kShiftJis);
constexpr LengthTable kEucJpLengths = MakeLengthTable(kEucJp);
constexpr LengthTable kUtf8Lengths = MakeLengthTable(kUtf8);

}  // namespace

const std::array<uint8_t, 256>& CharacterLengths(TextEncoding encoding) {
  switch (encoding) {
    case kEucJp:
      return kEucJpLengths;
    case kUtf8:
      return kUtf8Lengths;
    case kShiftJis:
    default:
      return kShiftJisLengths;
  }
}

size_t CharacterLength(TextEncoding encoding, unsigned char lead) {
  return CharacterLengths(encoding)[lead];
}

size_t CharacterLengthAt(TextEncoding encoding, std::string_view text, size_t pos) {
  const size_t length = CharacterLength(encoding, static_cast<unsigned char>(text[pos]));
  // A Shift_JIS lead byte 0x82 as the last byte yields 1, not 2, so a step never passes the end of
  // the text.
  return std::min(length, text.size() - pos);
}

bool IsLeadByte(TextEncoding encoding, unsigned char byte) {
  // The UTF-8 table gives continuation bytes a length of 1, so the top-bit test is used instead of
  // the table.
  if (encoding == kUtf8) return byte & 0x80;
  return CharacterLength(encoding, byte) > 1;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes 0x80-0xBF and 0xF8-0xFF get length 0 and fail. For example, 0xE3 0x81 0x82 has length
    // 3, and both trail bytes match 10xxxxxx.
    const size_t length = c < 0x80 ? 1 : (c >= 0xC0 && c <= 0xF7) ? CharacterLength(kUtf8, c) : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace sorbeth
