/*
 * Parses a decimal int as C atoi does, but clamps the running magnitude at the limit for its sign
 * after each digit, so it never overflows.
 */
#include "base/Numbers.h"

#include <climits>

namespace sorbeth {

int Atoi(std::string_view text) {
  size_t i = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long magnitude = 0;
  // The negative limit is one more than INT_MAX: "-2147483648" reads as INT_MIN, and "99999999999"
  // reads as INT_MAX.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace sorbeth
