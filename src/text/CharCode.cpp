#include "text/CharCode.h"

#include <string>

#include "base/TextCodec.h"
#include "base/TextEncoding.h"

namespace sorbeth {
namespace {

// The code point of one well-formed UTF-8 sequence (no overlong forms, no surrogates, at most
// U+10FFFF); 0 otherwise.
char32_t DecodeUtf8(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return lead;
  int length;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < static_cast<size_t>(length)) return 0;
  for (int i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return cp;
}

}  // namespace

int GetCharCode(std::string_view character, TextEncoding encoding) {
  if (character.empty()) return 0;
  const auto lead = static_cast<unsigned char>(character[0]);
  switch (encoding) {
    case kShiftJis:
    case kEucJp:
      if (IsLeadByte(encoding, lead)) {
        if (character.size() < 2) return 0;
        return lead * 256 + static_cast<unsigned char>(character[1]);
      }
      return lead;
    case kUtf8: {
      const size_t length = CharacterLength(kUtf8, lead);
      const char32_t cp = DecodeUtf8(character.substr(0, length));
      if (cp == 0 && lead != 0) return 0;
      // Beyond the first plane only the first UTF-16 unit (a high surrogate) is kept.
      if (cp >= 0x10000) return static_cast<int>(0xD800 + ((cp - 0x10000) >> 10));
      return static_cast<int>(cp);
    }
  }
  return 0;
}

char32_t CharCodeToUnicode(uint16_t code, TextEncoding encoding) {
  if (encoding == kUtf8) return code >= 0xD800 && code <= 0xDFFF ? 0 : code;
  if (code < 0x80) return code;
  // Double-byte codes and the one-byte katakana of Shift_JIS go through the code page.
  std::string bytes;
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  std::string utf8;
  if (ConvertTextStrict(bytes, IconvName(encoding), "UTF-8", utf8)) return 0;
  return DecodeUtf8(utf8);
}

}  // namespace sorbeth
