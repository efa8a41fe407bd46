#include "script/Compute.h"

#include <algorithm>
#include <cstdint>

namespace sorbeth {
namespace {

enum Op : uint8_t {
  kOpMul,
  kOpDiv,
  kOpMod,
  kOpAdd,
  kOpSub,
  kOpLess,
  kOpGreater,
  kOpLessEqual,
  kOpGreaterEqual,
  kOpEqual,
  kOpNotEqual,
  kOpAnd,
  kOpOr,
};

// The reduction pass (1 to 6) of each operator.
constexpr int kPassOf[] = {1, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 6};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Bytes at which a name may end or splice (white space, parentheses, the bytes operators are made
// of) and bytes that may start a multi-byte character; every other byte simply continues a name.
constexpr std::array<bool, 256> kNameSpecial = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view(" \t\r\n()%*+-/<>=!&|")) table[c] = true;
  for (int c = 0x80; c < 0x100; ++c) table[c] = true;
  return table;
}();

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct OperatorText {
  char first;
  char second;  // 0 for a one-byte operator
  Op op;
};

// Two-byte operators come first, so that "<=" is not read as "<".
constexpr OperatorText kOperators[] = {
    {'&', '&', kOpAnd},       {'|', '|', kOpOr},    {'!', '=', kOpNotEqual},
    {'<', '=', kOpLessEqual}, {'=', '=', kOpEqual}, {'>', '=', kOpGreaterEqual},
    {'%', 0, kOpMod},         {'*', 0, kOpMul},     {'+', 0, kOpAdd},
    {'-', 0, kOpSub},         {'/', 0, kOpDiv},     {'<', 0, kOpLess},
    {'>', 0, kOpGreater},
};

// Recognises the operator at `pos`. A lone "=", "!", "&" or "|" is not an operator (it belongs to
// a name).
bool MatchOperator(std::string_view text, size_t pos, Op& op, size_t& length) {
  for (const OperatorText& candidate : kOperators) {
    if (text[pos] != candidate.first) continue;
    if (candidate.second != 0 && (pos + 1 >= text.size() || text[pos + 1] != candidate.second)) {
      continue;
    }
    op = candidate.op;
    length = candidate.second != 0 ? 2 : 1;
    return true;
  }
  return false;
}

// A decimal or "0x" hexadecimal literal at `pos`, with its sign already consumed. Like the
// conversion of texts (CVariant::TextToInt), a magnitude beyond 32 bits reads as 0xFFFFFFFF and a
// negative literal wraps.
int32_t ParseNumber(std::string_view text, size_t& pos, bool negative) {
  uint64_t magnitude = 0;
  bool overflow = false;
  auto add = [&](int base, int digit) {
    magnitude = magnitude * base + digit;
    if (magnitude > 0xFFFFFFFFu) {
      overflow = true;
      magnitude = 0xFFFFFFFFu;
    }
  };
  if (text[pos] == '0' && pos + 2 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X') &&
      HexValue(text[pos + 2]) >= 0) {
    for (pos += 2; pos < text.size() && HexValue(text[pos]) >= 0; ++pos)
      add(16, HexValue(text[pos]));
  } else {
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) add(10, text[pos] - '0');
  }
  uint32_t value = static_cast<uint32_t>(magnitude);
  if (negative && !overflow) value = 0u - value;
  return static_cast<int32_t>(value);
}

int32_t Wrap(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

struct CCompute::Operand {
  // A bare variable reference points at the variable; every other operand holds its own value.
  CVariant* variable = nullptr;
  CVariant value;
  const CVariant& Get() const { return variable ? *variable : value; }
};

struct CCompute::Frame {
  std::vector<Operand> operands;
  // ops[i] stands between operands[i] and operands[i + 1].
  std::vector<uint8_t> ops;
  std::string text;  // a name being spliced together, or a string literal being unescaped
};

namespace {

// Combines two operands of one operator into `out` (which may be the left operand itself).
// Returns true when the evaluation must fail.
// A join longer than `maxText` fails as well.
template <class Target>
bool Apply(Op op, const CVariant& a, const CVariant& b, Target& out, std::string& scratch,
           size_t maxText) {
  int32_t result = 0;
  switch (op) {
    case kOpMul:
      result = Wrap(int64_t{a.GetInt()} * b.GetInt());
      break;
    case kOpDiv:
    case kOpMod: {
      const int32_t x = a.GetInt(), y = b.GetInt();
      if (y == 0) return true;
      // INT_MIN / -1 does not fit; it wraps to INT_MIN, with remainder 0.
      if (y == -1) {
        result = op == kOpDiv ? Wrap(-int64_t{x}) : 0;
      } else {
        result = op == kOpDiv ? x / y : x % y;
      }
      break;
    }
    case kOpAdd:
      if (!a.IsNumeric() || !b.IsNumeric()) {
        if (a.GetString().size() + b.GetString().size() > maxText) return true;
        scratch.assign(a.GetString());
        scratch.append(b.GetString());
        out.variable = nullptr;
        out.value.SetString(scratch);
        return false;
      }
      result = Wrap(int64_t{a.GetInt()} + b.GetInt());
      break;
    case kOpSub:
      result = Wrap(int64_t{a.GetInt()} - b.GetInt());
      break;
    case kOpLess:
      result = a.GetInt() < b.GetInt();
      break;
    case kOpGreater:
      result = a.GetInt() > b.GetInt();
      break;
    case kOpLessEqual:
      result = a.GetInt() <= b.GetInt();
      break;
    case kOpGreaterEqual:
      result = a.GetInt() >= b.GetInt();
      break;
    case kOpEqual:
    case kOpNotEqual: {
      const bool equal = !a.IsString() && !b.IsString() ? a.GetInt() == b.GetInt()
                                                        : a.GetString() == b.GetString();
      result = equal == (op == kOpEqual);
      break;
    }
    case kOpAnd:
      result = a.GetInt() != 0 && b.GetInt() != 0;
      break;
    case kOpOr:
      result = a.GetInt() != 0 || b.GetInt() != 0;
      break;
  }
  out.variable = nullptr;
  out.value.SetInt(result);
  return false;
}

}  // namespace

CCompute::CCompute() = default;
CCompute::~CCompute() = default;

void CCompute::AddQuote(char quote) {
  quotes_.insert(quote);
  isQuote_[static_cast<unsigned char>(quote)] = true;
}

void CCompute::SetQuotes(const std::set<char>& quotes) {
  quotes_ = quotes;
  isQuote_.fill(false);
  for (char quote : quotes_) isQuote_[static_cast<unsigned char>(quote)] = true;
}

std::optional<CVariant> CCompute::Evaluate(std::string_view expression) {
  Operand result;
  size_t pos = 0;
  if (ParseSequence(expression, pos, 0, result)) return std::nullopt;
  return result.Get();
}

std::string CCompute::EvaluateToString(std::string_view expression) {
  Operand result;
  size_t pos = 0;
  if (ParseSequence(expression, pos, 0, result)) return {};
  return result.Get().GetString();
}

std::string CCompute::EvaluateAttribute(std::string_view value) {
  size_t dollars = 0;
  while (dollars < value.size() && value[dollars] == '$') ++dollars;
  std::string text(value.substr(dollars));
  for (size_t i = 0; i < dollars; ++i) text = EvaluateToString(text);
  return text;
}

CCompute::Frame& CCompute::FrameAt(int depth) {
  while (frames_.size() <= static_cast<size_t>(depth)) frames_.push_back(std::make_unique<Frame>());
  return *frames_[depth];
}

bool CCompute::ParseSequence(std::string_view text, size_t& pos, int depth, Operand& result) {
  if (depth > kMaxNesting) return true;
  Frame& frame = FrameAt(depth);
  frame.operands.clear();
  frame.ops.clear();
  unsigned passes = 0;
  bool expectOperand = true;
  bool closed = depth == 0;
  while (true) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos >= text.size()) break;
    const char c = text[pos];
    if (c == ')') {
      if (depth == 0) return true;
      ++pos;
      closed = true;
      break;
    }
    Op op;
    size_t length;
    if (!expectOperand) {
      // After an operand only an operator may follow; anything else is a second operand.
      if (!MatchOperator(text, pos, op, length)) return true;
      frame.ops.push_back(op);
      passes |= 1u << kPassOf[op];
      pos += length;
      expectOperand = true;
      continue;
    }
    Operand& operand = frame.operands.emplace_back();
    if (c == '(') {
      ++pos;
      if (ParseSequence(text, pos, depth + 1, operand)) return true;
    } else if (IsDigit(c)) {
      operand.value.SetInt(ParseNumber(text, pos, false));
    } else if (c == '-' || c == '+') {
      // A sign only stands directly before the digits of a literal.
      if (pos + 1 >= text.size() || !IsDigit(text[pos + 1])) return true;
      ++pos;
      operand.value.SetInt(ParseNumber(text, pos, c == '-'));
    } else if (isQuote_[static_cast<unsigned char>(c)]) {
      if (ParseString(text, pos, depth, operand)) return true;
    } else if (MatchOperator(text, pos, op, length)) {
      return true;  // an operator where an operand belongs
    } else if (ParseName(text, pos, depth, operand)) {
      return true;
    }
    expectOperand = false;
  }
  // An unclosed parenthesis, an empty expression or a trailing operator.
  if (!closed || expectOperand) return true;

  for (int pass = 1; pass <= 6; ++pass) {
    if (!(passes & (1u << pass))) continue;
    size_t left = 0, kept = 0;
    for (size_t i = 0; i < frame.ops.size(); ++i) {
      const Op current = static_cast<Op>(frame.ops[i]);
      if (kPassOf[current] == pass) {
        Operand& target = frame.operands[left];
        if (Apply(current, target.Get(), frame.operands[i + 1].Get(), target, frame.text,
                  maxValueSize_)) {
          // Only a join fails "+": the text would be too long.
          if (current == kOpAdd) oversized_ = true;
          return true;
        }
      } else {
        frame.ops[kept++] = current;
        ++left;
        if (left != i + 1) frame.operands[left] = std::move(frame.operands[i + 1]);
      }
    }
    frame.ops.resize(kept);
    frame.operands.resize(left + 1);
  }
  result = std::move(frame.operands.front());
  return false;
}

bool CCompute::ParseString(std::string_view text, size_t& pos, int depth, Operand& result) {
  const char quote = text[pos++];
  std::string& literal = FrameAt(depth).text;
  literal.clear();
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == quote) {
      ++pos;
      result.value.SetString(literal);
      return false;
    }
    if (c == '\\' && ++pos >= text.size()) break;
    const size_t length = CharacterLengthAt(encoding_, text, pos);
    literal.append(text.substr(pos, length));
    pos += length;
  }
  return true;  // a string that is not closed
}

bool CCompute::ParseName(std::string_view text, size_t& pos, int depth, Operand& result) {
  const size_t start = pos;
  size_t run = pos;  // start of the bytes not yet copied into a spliced name
  bool spliced = false;
  std::string& name = FrameAt(depth).text;
  while (pos < text.size()) {
    const char c = text[pos];
    const auto byte = static_cast<unsigned char>(c);
    if (!kNameSpecial[byte] && !isQuote_[byte]) {
      ++pos;
      continue;
    }
    if (IsSpace(c) || c == ')') break;
    if (isQuote_[static_cast<unsigned char>(c)]) return true;
    if (c == '(') {
      if (!spliced) name.clear();
      spliced = true;
      name.append(text.substr(run, pos - run));
      ++pos;
      Operand part;
      if (ParseSequence(text, pos, depth + 1, part)) return true;
      name.append(part.Get().GetString());
      run = pos;
      continue;
    }
    Op op;
    size_t length;
    if (MatchOperator(text, pos, op, length)) break;
    pos += CharacterLengthAt(encoding_, text, pos);
  }
  std::string_view full = text.substr(start, pos - start);
  if (spliced) {
    name.append(text.substr(run, pos - run));
    full = name;
  }
  CVariant* variable = Find(full);
  if (!variable) {
    SetInt(full, 0);
    variable = Find(full);
    if (!variable) return true;
  }
  result.variable = variable;
  return false;
}

}  // namespace sorbeth
