// The expression evaluator: variables plus the scenario expression language.
//
// An expression is a sequence of operands and binary operators with parentheses. Operands are
// integer literals (decimal, or "0x" hexadecimal, with a "-" or "+" sign allowed directly before
// the digits at the start of an expression or after an operator), string literals between quote
// characters (a backslash makes the next character literal), and variable names. A name runs up to
// white space, an operator, a parenthesis or a quote; a parenthesised sub-expression inside a name
// is evaluated and its text spliced into the name ("f.item(f.i+1)" with f.i = 2 names f.item3). A
// name that does not exist yet is created as the integer 0 through SetInt, so a derived store sees
// the creation like any other assignment.
//
// Operators are reduced in six passes, each from left to right: "*" "/" "%"; "+" "-"; "<" ">" "<="
// ">="; "==" "!="; "&&"; "||". All arithmetic is 32-bit integer arithmetic that wraps around; "+"
// joins texts instead when either side is not numeric; "==" and "!=" compare texts when either
// side is a string. Syntax errors and a division or remainder by zero make the whole evaluation
// fail; nothing is logged.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/TextCodec.h"
#include "script/Variables.h"

namespace sorbeth {

class CCompute : public CVariables {
 public:
  // Parentheses nested deeper than this fail the evaluation instead of exhausting the stack.
  static constexpr int kMaxNesting = 256;
  // The longest text a value may hold unless SetMaxValueSize says otherwise.
  static constexpr size_t kDefaultMaxValueSize = 64 * 1024 * 1024;

  CCompute();
  ~CCompute() override;
  CCompute(const CCompute&) = delete;
  CCompute& operator=(const CCompute&) = delete;

  // Characters that open and close string literals. None is registered by default.
  void AddQuote(char quote);
  void SetQuotes(const std::set<char>& quotes);
  const std::set<char>& Quotes() const { return quotes_; }

  // Multi-byte characters of this encoding are stepped over whole, so that their trail bytes never
  // act as syntax.
  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
  TextEncoding Encoding() const { return encoding_; }

  // A join of texts longer than `bytes` fails the evaluation (a text doubled in a loop would
  // otherwise grow until memory runs out); a derived store refuses such values as well.
  void SetMaxValueSize(size_t bytes) { maxValueSize_ = bytes; }
  size_t MaxValueSize() const { return maxValueSize_; }
  // True once after a value was refused for its size; the caller reports it.
  bool TakeOversized() { return std::exchange(oversized_, false); }

  // The value of `expression`, or none when the evaluation fails. A bare variable name yields a
  // copy of that variable's value (string or integer as stored).
  std::optional<CVariant> Evaluate(std::string_view expression);
  // The text of the value, or "" when the evaluation fails.
  std::string EvaluateToString(std::string_view expression);
  // A tag attribute value: with n leading "$" the "$" are removed and EvaluateToString is applied n
  // times, each time to the previous result. A value without "$" is returned as it is.
  std::string EvaluateAttribute(std::string_view value);

 protected:
  void MarkOversized() { oversized_ = true; }

 private:
  struct Operand;
  struct Frame;

  // One parenthesis level (the whole expression at depth 0, which ends at the end of the text;
  // deeper levels end at their closing parenthesis). Returns true on failure.
  bool ParseSequence(std::string_view text, size_t& pos, int depth, Operand& result);
  bool ParseName(std::string_view text, size_t& pos, int depth, Operand& result);
  bool ParseString(std::string_view text, size_t& pos, int depth, Operand& result);
  Frame& FrameAt(int depth);

  std::set<char> quotes_;
  std::array<bool, 256> isQuote_{};
  TextEncoding encoding_ = kShiftJis;
  // Working lists of each parenthesis level, kept between evaluations to avoid reallocating them.
  std::vector<std::unique_ptr<Frame>> frames_;
  size_t maxValueSize_ = kDefaultMaxValueSize;
  bool oversized_ = false;
};

}  // namespace sorbeth
