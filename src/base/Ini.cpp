/*
 * Turns INI text into a map of sections, each a map from trimmed key to trimmed value, in one pass
 * of a five-state machine over the bytes. Parse gathers a section's entries and stores them when
 * the next "[" or the end of text arrives; CField holds a key or value while it grows. The Read
 * methods look up through Find and fall back to the caller's default.
 */
#include "base/Ini.h"

#include "base/Numbers.h"

#include <climits>

namespace sorbeth {

namespace {

enum class State { kLineStart, kSectionName, kKey, kValue, kComment };

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A key or value under construction. It remembers where the last double-byte character ends so
// that trimming never takes a trail byte that has the code of a blank.
class CField {
 public:
  void AppendCharacter(std::string_view character) {
    bytes_.append(character);
    kept_ = bytes_.size();
  }
  void Append(char c) { bytes_.push_back(c); }
  bool Empty() const { return bytes_.empty(); }
  void Clear() {
    bytes_.clear();
    kept_ = 0;
  }
  std::string Trimmed() const {
    size_t begin = 0;
    while (begin < bytes_.size() && IsBlank(bytes_[begin])) ++begin;
    size_t end = bytes_.size();
    while (end > begin && end > kept_ && IsBlank(bytes_[end - 1])) --end;
    return bytes_.substr(begin, end - begin);
  }

 private:
  std::string bytes_;
  size_t kept_ = 0;
};

}  // namespace

void CIni::Parse(std::string_view text, TextEncoding mode) {
  sections_.clear();
  State state = State::kLineStart;
  std::string section_name;
  Section entries;
  CField key, value;

  const size_t n = text.size();
  size_t i = 0;
  // The byte after an escape, taken literally; nothing when the text ends at the escape.
  auto take_escaped = [&](std::string& out) {
    if (i < n) out.push_back(text[i++]);
  };
  auto take_escaped_field = [&](CField& out) {
    if (i < n) out.Append(text[i++]);
  };
  auto store_entry = [&] {
    entries[key.Trimmed()] = value.Trimmed();
    key.Clear();
    value.Clear();
  };

  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (mode == kShiftJis && IsLeadByte(kShiftJis, c)) {
      // A lead byte at the very end of the text has no trail byte; it is taken alone.
      const std::string_view character = text.substr(i, i + 1 < n ? 2 : 1);
      i += character.size();
      switch (state) {
        case State::kLineStart:
          key.AppendCharacter(character);
          state = State::kKey;
          break;
        case State::kSectionName:
          section_name.append(character);
          break;
        case State::kKey:
          key.AppendCharacter(character);
          break;
        case State::kValue:
          value.AppendCharacter(character);
          break;
        case State::kComment:
          break;
      }
      continue;
    }
    ++i;
    switch (state) {
      case State::kLineStart:
        if (c == '[') {
          // Entries gathered so far go to the section named before this "["; the first store uses
          // the empty name, which holds keys above any header. A section name that appears twice
          // keeps only its last block, since the assignment replaces the whole map.
          sections_[section_name] = std::move(entries);
          section_name.clear();
          entries.clear();
          state = State::kSectionName;
        } else if (c == ';') {
          state = State::kComment;
        } else if (!IsBlank(c)) {
          // An "=" here becomes part of the key, so a line starting with "=" does not switch to
          // the value; key bytes always begin with a non-blank.
          key.Append(static_cast<char>(c));
          state = State::kKey;
        }
        break;
      case State::kSectionName:
        if (c == ']') {
          state = State::kLineStart;
        } else if (c == '\\') {
          take_escaped(section_name);
        } else if (c != '\r') {
          section_name.push_back(static_cast<char>(c));
        }
        break;
      case State::kKey:
        if (c == '=') {
          state = State::kValue;
        } else if (c == '\\') {
          take_escaped_field(key);
        } else if (c != '\r') {
          // A line feed also lands here, so a key without "=" keeps it and continues: "a\nb=1"
          // stores key "a\nb" with value "1".
          key.Append(static_cast<char>(c));
        }
        break;
      case State::kValue:
        if (c == '\n') {
          // Value bytes take no escapes and no comments: "x ; y" is stored as "x ; y". A later
          // line with the same key in the same section replaces the earlier value.
          store_entry();
          state = State::kLineStart;
        } else if (c != '\r') {
          value.Append(static_cast<char>(c));
        }
        break;
      case State::kComment:
        if (c == '\n') state = State::kLineStart;
        break;
    }
  }

  // Text that ends without a line feed still stores its last entry; a key that never reached "="
  // gets an empty value.
  if (!key.Empty()) store_entry();
  sections_[section_name] = std::move(entries);
}

const std::string* CIni::Find(const std::string& section, const std::string& key) const {
  auto s = sections_.find(section);
  if (s == sections_.end()) return nullptr;
  auto k = s->second.find(key);
  if (k == s->second.end()) return nullptr;
  return &k->second;
}

std::string CIni::ReadString(const std::string& section, const std::string& key,
                             const std::string& def) const {
  const std::string* value = Find(section, key);
  return value ? *value : def;
}

int CIni::ReadInt(const std::string& section, const std::string& key, int def) const {
  const std::string* value = Find(section, key);
  // Only an empty value gives def; a non-numeric one gives Atoi's 0, so "abc" reads as 0.
  if (!value || value->empty()) return def;
  return Atoi(*value);
}

bool CIni::ReadBool(const std::string& section, const std::string& key, bool def) const {
  const std::string* value = Find(section, key);
  if (!value || value->empty()) return def;
  return Atoi(*value) != 0;
}

}  // namespace sorbeth
