#include "base/TextEncoding.h"

namespace sorbeth {

TextEncoding CharsetEncoding(std::string_view charset) {
  // Lower-casing touches ASCII letters only; a double-byte character can never make the value
  // equal to the ASCII name, so a byte-wise comparison of equal lengths decides.
  constexpr std::string_view kUtf8Name = "utf-8";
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

}  // namespace sorbeth
