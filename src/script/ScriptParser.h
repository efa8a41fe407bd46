// The generic scenario scanner. It reads scenario text byte by byte and reports what it finds
// (text lines, labels, tags, line tags, errors, line heads and ends, blank lines) through virtual
// operations; the engine's parser turns those into commands.
//
// Syntax in brief: "[name attr=value attr2="quoted value" flag]" is a tag, "*name" a label line,
// "@" a click-wait tag, ";" and "//" start line comments and "/* ... */" a block comment; all else
// is text, one text per line, with "\" escaping the next byte. At the start of a line, a line tag
// ("name value, value") can stand for a tag whose attributes are named by the tag configuration.
// Multi-byte characters of the scenario's encoding are always taken whole, so their trail bytes
// never act as syntax.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextCodec.h"

namespace sorbeth {

class CScriptParser {
 public:
  using Attributes = std::map<std::string, std::string>;

  explicit CScriptParser(TextEncoding encoding = kShiftJis) : encoding_(encoding) {}
  virtual ~CScriptParser() = default;
  CScriptParser(const CScriptParser&) = delete;
  CScriptParser& operator=(const CScriptParser&) = delete;

  // Scans `text` up to its end or its first NUL byte and reports through the operations below.
  // A call made from inside one of those operations (an insertion) scans its text at the current
  // line number; a call made from inside such an insertion does nothing. Always returns false.
  virtual bool Parse(std::string_view text);

  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
  TextEncoding Encoding() const { return encoding_; }

  // Line tags: whether they are recognised, and the byte that must start them (0: any byte that
  // would otherwise start text, except "\" and the lead byte of a multi-byte character).
  void SetLineTag(bool enabled, char prefix);
  bool LineTagEnabled() const { return lineTagEnabled_; }
  char LineTagPrefix() const { return lineTagPrefix_; }

  // A block tag takes everything up to "[/name]" raw into its "script" attribute.
  void AddBlockTag(const std::string& name) { blockTags_.insert(name); }

  // Scripts parsed after every text line: those of the line's last character when it has any,
  // otherwise the default ones.
  void AddLineEndCommand(const std::string& text) { lineEndCommands_.push_back(text); }
  void AddCharLineEndCommand(const std::string& character, const std::string& text) {
    charLineEndCommands_[character].push_back(text);
  }
  void ClearLineEndCommands();

  // The current line number (the first line is 1); 0 while no text is being scanned.
  int Line() const { return line_; }

 protected:
  // Text starts at the beginning of a line, at byte `position` of the text being scanned.
  virtual void OnLineHead(size_t position);
  virtual bool OnText(const std::string& text);
  // A text line ended at the line feed at byte `position`; its text began at byte `offset`.
  virtual void OnLineEnd(size_t position, size_t offset);
  virtual bool OnLabel(const std::string& name);
  virtual bool OnTag(const std::string& name, Attributes attributes);
  virtual bool OnLineTag(const std::string& name, const std::vector<std::string>& values);
  virtual void OnError(const std::string& message);
  virtual void OnBlankLine();

 private:
  class CScanner;
  friend class CScanner;

  // The text line just ended: emit it with the line-end scripts of its last character.
  void EmitTextLine(const std::string& text);
  const std::vector<std::string>* LineEndCommandsFor(const std::string& text) const;

  TextEncoding encoding_;
  int line_ = 0;
  bool nested_ = false;
  bool lineTagEnabled_ = true;
  char lineTagPrefix_ = 0;
  std::set<std::string> blockTags_;
  std::vector<std::string> lineEndCommands_;
  std::map<std::string, std::vector<std::string>> charLineEndCommands_;
};

}  // namespace sorbeth
