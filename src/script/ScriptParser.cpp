#include "script/ScriptParser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "script/ParserMessages.h"

namespace sorbeth {
namespace {

constexpr int kEnd = -1;

bool IsTagSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

// One pass over one text. The scanner is a local object, so an insertion parsed from inside an
// operation gets its own buffers and leaves those of the text around it alone.
class CScriptParser::CScanner {
 public:
  CScanner(CScriptParser& parser, std::string_view text, bool countLines)
      : parser_(parser),
        lengths_(CharacterLengths(parser.encoding_)),
        begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        countLines_(countLines) {}

  void Run();

 private:
  enum class TagResult { Done, Restart };

  // The next byte, skipping CR bytes (they are dropped wherever they occur); kEnd at the end.
  int Peek() {
    while (p_ < end_ && *p_ == '\r') ++p_;
    return p_ < end_ ? static_cast<unsigned char>(*p_) : kEnd;
  }
  // Whether the byte after the current one (CR bytes skipped) is `second`; if so both are taken.
  bool TakePair(char second) {
    const char* q = p_ + 1;
    while (q < end_ && *q == '\r') ++q;
    if (q >= end_ || *q != second) return false;
    p_ = q + 1;
    return true;
  }
  size_t Length(const char* at) const {
    size_t length = lengths_[static_cast<unsigned char>(*at)];
    return std::min<size_t>(length, end_ - at);  // a character cut short by the end stops there
  }
  void NewLine() {
    ++p_;
    if (countLines_) ++parser_.line_;
  }
  // Takes the character at the current position whole.
  void AppendChar(std::string& out) {
    size_t length = Length(p_);
    out.append(p_, length);
    p_ += length;
  }
  // Takes the character after a backslash literally; a line feed still counts as a line.
  void AppendLiteral(std::string& out) {
    if (*p_ == '\n') {
      out.push_back('\n');
      NewLine();
    } else {
      AppendChar(out);
    }
  }
  void SkipChar() { p_ += Length(p_); }
  void SkipTagSpace() {
    for (int c = Peek(); c == ' ' || c == '\t' || c == '\n'; c = Peek()) {
      if (c == '\n') {
        NewLine();
      } else {
        ++p_;
      }
    }
  }
  void EmitText(const std::string& text) {
    if (!text.empty()) parser_.OnText(text);
  }
  void Error() { parser_.OnError(ParserText(ParserMessage::IllegalTag, parser_.encoding_)); }

  bool ScanText();
  void ScanLabel();
  void ScanLineTag();
  void ScanTag();
  TagResult ScanOneTag();
  TagResult SkipBrokenTag();
  bool ScanUnquoted(std::string& value);
  bool ScanQuoted(std::string& value);
  void CloseTag(const std::string& name, CScriptParser::Attributes& attributes);
  void ScanBlock(const std::string& name, CScriptParser::Attributes& attributes);
  void SkipLineComment();
  void SkipBlockComment();

  CScriptParser& parser_;
  const std::array<uint8_t, 256>& lengths_;
  const char* const begin_;
  const char* p_;
  const char* const end_;
  const bool countLines_;
};

void CScriptParser::CScanner::Run() {
  // True while nothing but skipped bytes stood on the current line.
  bool lineStart = true;
  while (true) {
    int c = Peek();
    switch (c) {
      case kEnd:
        return;
      case ' ':
      case '\t':
        ++p_;
        continue;
      case '\n':
        if (lineStart) parser_.OnBlankLine();
        NewLine();
        lineStart = true;
        continue;
      case '[':
        lineStart = false;
        ScanTag();
        continue;
      case '*':
        ScanLabel();
        lineStart = true;
        continue;
      case '@':
        lineStart = false;
        ++p_;
        parser_.OnTag("@", {});
        continue;
      case ';':
        lineStart = false;
        SkipLineComment();
        continue;
      case '/':
        if (TakePair('/')) {
          lineStart = false;
          SkipLineComment();
          continue;
        }
        if (TakePair('*')) {
          lineStart = false;
          SkipBlockComment();
          continue;
        }
        break;
      default:
        break;
    }
    // Text, or a line tag at the start of a line. Multi-byte characters and "\" always start text,
    // so a Japanese line is text and "\" forces a text line.
    size_t position = p_ - begin_;
    bool multiByte = IsLeadByte(parser_.encoding_, static_cast<unsigned char>(c));
    if (lineStart && parser_.lineTagEnabled_ && !multiByte && c != '\\') {
      char prefix = parser_.lineTagPrefix_;
      if (prefix == 0 || c == static_cast<unsigned char>(prefix)) {
        if (prefix != 0) ++p_;
        ScanLineTag();
        lineStart = true;
        continue;
      }
    }
    if (lineStart) parser_.OnLineHead(position);
    if (c == '\\') ++p_;  // dropped; the byte after it starts the text as an ordinary text byte
    lineStart = ScanText();
  }
}

// Returns true when the text ended with its line.
bool CScriptParser::CScanner::ScanText() {
  size_t offset = p_ - begin_;
  std::string text;
  while (true) {
    const char* run = p_;
    while (p_ < end_) {
      unsigned char b = *p_;
      if (b == '\n' || b == '\r' || b == '@' || b == '[' || b == '\\') break;
      p_ += Length(p_);
    }
    text.append(run, p_ - run);
    switch (Peek()) {
      case kEnd:
        EmitText(text);
        return false;
      case '\n': {
        size_t position = p_ - begin_;
        NewLine();
        parser_.EmitTextLine(text);
        parser_.OnLineEnd(position, offset);
        return true;
      }
      case '@':
        EmitText(text);
        text.clear();
        ++p_;
        parser_.OnTag("@", {});
        break;
      case '[':
        EmitText(text);
        return false;
      case '\\':
        ++p_;
        if (Peek() == kEnd) {  // a dangling backslash is dropped
          EmitText(text);
          return false;
        }
        AppendLiteral(text);
        break;
      default:
        break;  // a CR was skipped; the run goes on
    }
  }
}

void CScriptParser::CScanner::ScanLabel() {
  ++p_;  // "*"
  std::string name;
  while (true) {
    const char* run = p_;
    while (p_ < end_ && *p_ != '\n' && *p_ != '\r') p_ += Length(p_);
    name.append(run, p_ - run);
    int c = Peek();
    if (c == kEnd) break;
    if (c == '\n') {
      NewLine();
      break;
    }
  }
  parser_.OnLabel(name);
}

void CScriptParser::CScanner::ScanLineTag() {
  std::string name;
  std::vector<std::string> values;
  bool valuesFollow = false;
  while (true) {
    int c = Peek();
    if (c == kEnd) break;
    if (c == '\n') {
      NewLine();
      parser_.OnLineTag(name, values);
      return;
    }
    if (c == ' ' || c == '\t') {
      ++p_;
      valuesFollow = true;
      break;
    }
    AppendChar(name);
  }
  if (valuesFollow) {
    std::string value;
    bool leading = true;  // leading blanks of a value are skipped, trailing ones kept
    bool any = false;     // a line tag with nothing after its name has no values
    while (true) {
      int c = Peek();
      if (c == kEnd || c == '\n') break;
      if (leading && (c == ' ' || c == '\t')) {
        ++p_;
      } else if (c == ',') {
        ++p_;
        values.push_back(std::move(value));
        value.clear();
        leading = true;
        any = true;
      } else if (c == '\\') {
        ++p_;
        leading = false;
        any = true;
        if (Peek() == kEnd) break;
        AppendLiteral(value);
      } else {
        leading = false;
        any = true;
        AppendChar(value);
      }
    }
    if (any) values.push_back(std::move(value));
  }
  if (Peek() == '\n') NewLine();
  parser_.OnLineTag(name, values);
}

void CScriptParser::CScanner::ScanTag() {
  while (ScanOneTag() == TagResult::Restart) {
  }
}

// Reads one tag from its "[". Restart: a stray "[" broke it; a new tag starts at that "[".
CScriptParser::CScanner::TagResult CScriptParser::CScanner::ScanOneTag() {
  ++p_;  // "["
  SkipTagSpace();
  std::string name;
  while (true) {
    int c = Peek();
    if (c == kEnd) {
      Error();
      return TagResult::Done;
    }
    if (c == '[') {
      Error();
      return TagResult::Restart;
    }
    if (c == ']') {
      ++p_;
      CScriptParser::Attributes none;
      if (name.empty()) {
        Error();
      } else {
        CloseTag(name, none);
      }
      return TagResult::Done;
    }
    if (IsTagSpace(c)) break;
    if (c == '\\') {
      ++p_;
      if (Peek() == kEnd) {
        Error();
        return TagResult::Done;
      }
      AppendLiteral(name);
      continue;
    }
    AppendChar(name);
  }

  CScriptParser::Attributes attributes;
  while (true) {
    SkipTagSpace();
    int c = Peek();
    if (c == kEnd) {
      Error();
      return TagResult::Done;
    }
    if (c == ']') {
      ++p_;
      CloseTag(name, attributes);
      return TagResult::Done;
    }
    if (c == '[') {
      Error();
      return TagResult::Restart;
    }
    if (c == '=') {  // an attribute without a name
      Error();
      return SkipBrokenTag();
    }
    std::string attribute;
    for (c = Peek(); c != kEnd && c != '=' && c != '[' && c != ']' && !IsTagSpace(c); c = Peek())
      AppendChar(attribute);
    SkipTagSpace();
    if (Peek() != '=') {  // a name alone: present with the empty value
      attributes.insert_or_assign(std::move(attribute), std::string());
      continue;
    }
    ++p_;  // "="
    SkipTagSpace();
    c = Peek();
    if (c == kEnd) {
      Error();
      return TagResult::Done;
    }
    if (c == ']') {  // "name=]": an empty unquoted value drops the tag
      ++p_;
      Error();
      return TagResult::Done;
    }
    std::string value;
    bool open;
    if (c == '"') {
      ++p_;
      open = ScanQuoted(value);
    } else {
      open = ScanUnquoted(value);
    }
    if (open) {
      Error();
      return TagResult::Done;
    }
    attributes.insert_or_assign(std::move(attribute), std::move(value));
  }
}

// After an attribute without a name: everything up to the next "]" (taken) or "[" (left for a
// new tag) belongs to the broken tag.
CScriptParser::CScanner::TagResult CScriptParser::CScanner::SkipBrokenTag() {
  while (true) {
    int c = Peek();
    if (c == kEnd || c == '[') return TagResult::Done;
    if (c == ']') {
      ++p_;
      return TagResult::Done;
    }
    if (c == '\n') {
      NewLine();
    } else {
      SkipChar();
    }
  }
}

// Returns true when the text ended inside the value.
bool CScriptParser::CScanner::ScanUnquoted(std::string& value) {
  while (true) {
    int c = Peek();
    if (c == kEnd) return true;
    if (c == ']' || IsTagSpace(c)) return false;
    if (c == '\\') {
      ++p_;
      if (Peek() == kEnd) return true;
      AppendLiteral(value);
      continue;
    }
    AppendChar(value);
  }
}

// Returns true when the text ended before the closing quote.
bool CScriptParser::CScanner::ScanQuoted(std::string& value) {
  while (true) {
    int c = Peek();
    if (c == kEnd) return true;
    if (c == '"') {
      ++p_;
      return false;
    }
    if (c == '\\') {
      ++p_;
      if (Peek() == kEnd) return true;
      AppendLiteral(value);
      continue;
    }
    if (c == '\n') {
      value.push_back('\n');
      NewLine();
      continue;
    }
    AppendChar(value);
  }
}

void CScriptParser::CScanner::CloseTag(const std::string& name,
                                       CScriptParser::Attributes& attributes) {
  if (parser_.blockTags_.count(name)) {
    ScanBlock(name, attributes);
  } else {
    parser_.OnTag(name, std::move(attributes));
  }
}

// The content of a block tag, taken raw up to the exact closing text; a block still open at the
// end of the text is dropped.
void CScriptParser::CScanner::ScanBlock(const std::string& name,
                                        CScriptParser::Attributes& attributes) {
  const std::string closing = "[/" + name + "]";
  std::string content;
  while (true) {
    const char* run = p_;
    while (p_ < end_ && *p_ != '[' && *p_ != '\n' && *p_ != '\r') p_ += Length(p_);
    content.append(run, p_ - run);
    int c = Peek();
    if (c == kEnd) return;
    if (c == '\n') {
      content.push_back('\n');
      NewLine();
    } else if (c == '[') {
      if (std::string_view(p_, end_ - p_).starts_with(closing)) {
        p_ += closing.size();
        attributes["script"] += content;
        parser_.OnTag(name, std::move(attributes));
        return;
      }
      content.push_back('[');
      ++p_;
    }
  }
}

void CScriptParser::CScanner::SkipLineComment() {
  while (p_ < end_ && *p_ != '\n') SkipChar();
}

void CScriptParser::CScanner::SkipBlockComment() {
  while (true) {
    int c = Peek();
    if (c == kEnd) return;
    if (c == '*' && TakePair('/')) return;
    if (c == '\n') {
      NewLine();
    } else {
      SkipChar();
    }
  }
}

bool CScriptParser::Parse(std::string_view text) {
  if (nested_) return false;
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  if (line_ != 0) {
    // An insertion: its commands take the current line number, and it cannot insert further.
    struct Guard {
      bool& flag;
      ~Guard() { flag = false; }
    } guard{nested_};
    nested_ = true;
    CScanner(*this, text, false).Run();
    return false;
  }
  struct Guard {
    int& line;
    ~Guard() { line = 0; }
  } guard{line_};
  line_ = 1;
  CScanner(*this, text, true).Run();
  return false;
}

void CScriptParser::SetLineTag(bool enabled, char prefix) {
  lineTagEnabled_ = enabled;
  lineTagPrefix_ = prefix;
}

void CScriptParser::ClearLineEndCommands() {
  lineEndCommands_.clear();
  charLineEndCommands_.clear();
}

const std::vector<std::string>* CScriptParser::LineEndCommandsFor(const std::string& text) const {
  const std::array<uint8_t, 256>& lengths = CharacterLengths(encoding_);
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += lengths[static_cast<unsigned char>(text[i])]) last = i;
  auto it = charLineEndCommands_.find(text.substr(last));
  return it != charLineEndCommands_.end() ? &it->second : &lineEndCommands_;
}

void CScriptParser::EmitTextLine(const std::string& text) {
  if (text.empty()) return;
  if (lineEndCommands_.empty() && charLineEndCommands_.empty()) {
    OnText(text);
    return;
  }
  // A copy: an inserted command may itself change the line-end commands.
  std::vector<std::string> commands = *LineEndCommandsFor(text);
  OnText(text);
  for (const std::string& command : commands) Parse(command);
}

void CScriptParser::OnLineHead(size_t) {}
bool CScriptParser::OnText(const std::string&) {
  return false;
}
void CScriptParser::OnLineEnd(size_t, size_t) {}
bool CScriptParser::OnLabel(const std::string&) {
  return false;
}
bool CScriptParser::OnTag(const std::string&, Attributes) {
  return false;
}
bool CScriptParser::OnLineTag(const std::string&, const std::vector<std::string>&) {
  return false;
}
void CScriptParser::OnError(const std::string&) {}
void CScriptParser::OnBlankLine() {}

}  // namespace sorbeth
