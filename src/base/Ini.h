// The configuration file model: sections of key/value byte strings read from an INI text.
//
// The reader is a small state machine that knows double-byte text: in Shift_JIS mode a lead byte
// (0x81-0x9F, 0xE0-0xFC) and the byte after it are always taken together, so a trail byte that
// happens to have the code of "=", "]", "\", ";" or a blank never acts as syntax. "\" escapes the
// next byte in keys and section names; ";" starts a comment only where a key could start; a key
// without "=" continues onto the next line. Names and values are compared case-sensitively.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/TextCodec.h"

namespace sorbeth {

class CIni {
 public:
  using Section = std::map<std::string, std::string>;

  // Replaces all content with the sections of `text`. In other modes than Shift_JIS every byte is
  // taken on its own (their multibyte characters contain no ASCII bytes).
  void Parse(std::string_view text, TextEncoding mode = kShiftJis);

  // The stored value (also when empty); `def` when the section or the key is missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // Atoi of the value; `def` when the section or the key is missing or the value is empty.
  int ReadInt(const std::string& section, const std::string& key, int def) const;
  // As ReadInt; a non-zero number is true.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  const std::map<std::string, Section>& Sections() const { return sections_; }

 private:
  const std::string* Find(const std::string& section, const std::string& key) const;

  std::map<std::string, Section> sections_;
};

}  // namespace sorbeth
