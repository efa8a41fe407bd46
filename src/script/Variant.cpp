/*
 * Implements CVariant's lazy conversions and the engine's text-to-number rules. A getter fills the
 * mutable cache of the other kind once and sets converted_. Every setter clears converted_, so the
 * next read of the other kind recomputes it.
 */
#include "script/Variant.h"

#include <charconv>

namespace sorbeth {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsCSpace(char c) {
  // Matches space and the control bytes 9 to 13, as C isspace does in the C locale.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Letters give 10 to 35 and anything else 99, so the `< base` test in TextToInt stops at any
  // byte that is not a digit of the base, such as 'g' (16) in base 16.
  return 99;
}

bool HasHexPrefix(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

const std::string& CVariant::GetString() const {
  if (!isString_ && !converted_) {
    // 16 bytes hold any int32_t in decimal; the longest is "-2147483648" at 11.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, int_);
    string_.assign(buffer, result.ptr);
    converted_ = true;
  }
  return string_;
}

int32_t CVariant::GetInt() const {
  if (isString_ && !converted_) {
    int_ = TextToInt(string_);
    converted_ = true;
  }
  return int_;
}

void CVariant::SetString(std::string_view text) {
  isString_ = true;
  converted_ = false;
  string_.assign(text);
}

void CVariant::SetInt(int32_t value) {
  isString_ = false;
  converted_ = false;
  int_ = value;
}

int32_t CVariant::TextToInt(std::string_view text) {
  // The base is decided from the very start of the text, before white space and sign are skipped.
  // So " 0x10" and "-0x10" are read in base 10, stop at 'x' and give 0.
  const int base = HasHexPrefix(text) ? 16 : 10;
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The prefix is only skipped when a hexadecimal digit follows it; "0x" alone is the number 0.
  if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] | 0x20) == 'x' &&
      IsHexDigit(text[i + 2])) {
    i += 2;
  }
  uint64_t magnitude = 0;
  bool overflow = false;
  for (; i < text.size() && DigitValue(text[i]) < base; ++i) {
    magnitude = magnitude * base + DigitValue(text[i]);
    // Clamping keeps magnitude within 32 bits, so the uint64_t product never overflows, and once
    // clamped it stays at 0xFFFFFFFF for the remaining digits.
    if (magnitude > 0xFFFFFFFFu) {
      overflow = true;
      magnitude = 0xFFFFFFFFu;
    }
  }
  uint32_t value = static_cast<uint32_t>(magnitude);
  // Negation is modulo 2^32, so "-5" gives 0xFFFFFFFB, which is -5. An overflowed text ignores its
  // sign, so "-99999999999" gives -1.
  if (!overflow && negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

bool CVariant::IsNumericText(std::string_view text) {
  if (HasHexPrefix(text)) {
    bool hex = true;
    // "0x" alone passes with no digits. "0x1G" fails here and then fails the decimal check at 'x'.
    for (size_t i = 2; i < text.size() && hex; ++i) hex = IsHexDigit(text[i]);
    if (hex) return true;
  }
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  for (; i < text.size(); ++i) {
    if (!IsDecimalDigit(text[i])) return false;
  }
  return true;
}

}  // namespace sorbeth
