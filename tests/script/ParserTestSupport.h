// Helpers shared by the parser tests: running the parser over a text and describing the result.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptBlock.h"
#include "script/SorbethParser.h"

namespace sorbeth::test {

// The parser's message for a tag it cannot read.
inline const std::string kIllegal = "不正なタグです。";

using Section = std::map<std::string, std::string>;
using IniData = std::map<std::string, Section>;

// A tag configuration held in memory.
inline TagConfig MakeTagConfig(IniData data) {
  auto shared = std::make_shared<IniData>(std::move(data));
  return [shared](const std::string& section, const std::string& key) -> std::string {
    auto s = shared->find(section);
    if (s == shared->end()) return {};
    auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
  };
}

// Parses `text` from an exactly sized heap buffer, so that a read past its end is caught by the
// address sanitizer (a std::string would hide it behind its terminating NUL).
inline std::vector<CScriptBlock> ParseExact(std::string_view text, TextEncoding encoding,
                                            TagConfig config = nullptr) {
  std::unique_ptr<char[]> buffer(new char[text.size() ? text.size() : 1]);
  std::copy(text.begin(), text.end(), buffer.get());
  CSorbethParser parser(encoding, std::move(config));
  parser.Parse(std::string_view(buffer.get(), text.size()));
  return parser.TakeRecords();
}

inline CScriptBlock TextAt(int line, std::string text) {
  return CScriptBlock(CScriptBlock::Text, line, std::move(text));
}
inline CScriptBlock LabelAt(int line, std::string name) {
  return CScriptBlock(CScriptBlock::Label, line, std::move(name));
}
inline CScriptBlock TagAt(int line, std::string name, CScriptBlock::Attributes attributes = {}) {
  return CScriptBlock(CScriptBlock::Tag, line, std::move(name), std::move(attributes));
}
inline CScriptBlock ErrorAt(int line, std::string message) {
  return CScriptBlock(CScriptBlock::Error, line, std::move(message));
}

// One line per record, for readable failure messages.
inline std::string Describe(const std::vector<CScriptBlock>& records) {
  static const char* kinds[] = {"text", "label", "tag", "error"};
  std::string out;
  for (const CScriptBlock& r : records) {
    out += (r.kind >= 0 && r.kind <= 3) ? kinds[r.kind] : "?";
    out += "(" + std::to_string(r.line) + ") [" + r.name + "]";
    for (const auto& [name, value] : r.attributes) out += " " + name + "=[" + value + "]";
    out += "\n";
  }
  return out;
}

}  // namespace sorbeth::test
