// The value of a scenario variable: a string or a 32-bit signed integer.
//
// Each value converts to the other kind on demand (an integer to its decimal text, a string to a
// number) and keeps that conversion until it is assigned again, so that a condition read every
// frame does not format or parse the same value each time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sorbeth {

class CVariant {
 public:
  // A new value is the integer 0.
  CVariant() = default;
  explicit CVariant(int32_t value) : int_(value) {}
  explicit CVariant(std::string_view text) : isString_(true), string_(text) {}

  // An integer gives its decimal text.
  const std::string& GetString() const;
  // A string gives TextToInt of its text.
  int32_t GetInt() const;
  void SetString(std::string_view text);
  void SetInt(int32_t value);

  bool IsString() const { return isString_; }
  // True for an integer, and for a string that IsNumericText accepts.
  bool IsNumeric() const { return !isString_ || IsNumericText(string_); }

  // The number a scenario text stands for, read the way the engine has always read it: like the C
  // `strtoul` of a platform whose unsigned long has 32 bits, in base 16 when the text begins with
  // "0x" or "0X" and in base 10 otherwise. Leading white space and a sign are accepted, reading
  // stops at the first byte that is not a digit, a text without digits is 0, a negative text wraps
  // ("-5" is -5) and a magnitude beyond 32 bits reads as 0xFFFFFFFF (-1).
  static int32_t TextToInt(std::string_view text);
  // "0x"/"0X" followed only by hexadecimal digits, or an optional "-" followed only by decimal
  // digits. The empty text and "-" count as numeric.
  static bool IsNumericText(std::string_view text);

 private:
  bool isString_ = false;
  // The cached conversion to the other kind is valid.
  mutable bool converted_ = false;
  mutable std::string string_;
  mutable int32_t int_ = 0;
};

}  // namespace sorbeth
