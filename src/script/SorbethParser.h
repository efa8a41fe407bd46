// The engine's scenario parser: turns a scenario text into the list of commands the engine runs.
// On top of the scanner it checks the attributes every tag requires, maps line tags to tags
// through the tag configuration (tag.ini), and applies the preprocessor tags ("&linetag",
// "&autoinsert", "&scpsupport"), whose settings last for the one text it parses.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "script/ScriptBlock.h"
#include "script/ScriptParser.h"

namespace sorbeth {

// The tag configuration: for a line tag's name (the section) and a value's position written in
// decimal (the key "0", "1", ...), the name of the attribute that receives the value; the empty
// string when the configuration has no such entry.
using TagConfig = std::function<std::string(const std::string& section, const std::string& key)>;

// The tag configuration of the text of a tag.ini in `encoding`.
TagConfig TagConfigFromIni(const std::string& bytes, TextEncoding encoding);

// The attributes without which the parser drops the tag `tag` (empty for most tags).
const std::vector<std::string>& RequiredAttributes(const std::string& tag);

class CSorbethParser : public CScriptParser {
 public:
  // `tagConfig` is empty when the game has no tag configuration.
  explicit CSorbethParser(TextEncoding encoding, TagConfig tagConfig = nullptr);

  // Parses `text`, appending its commands to the records.
  bool Parse(std::string_view text) override;

  const std::vector<CScriptBlock>& Records() const { return records_; }
  // Hands the commands parsed so far to the caller.
  std::vector<CScriptBlock> TakeRecords() { return std::move(records_); }

  // The texts parsed at a blank line, before a text that starts a line, and after a text line.
  const std::string& BlankLineText() const { return blankLineText_; }
  const std::string& LineHeadText() const { return lineHeadText_; }
  const std::string& LineEndText() const { return lineEndText_; }

 protected:
  void OnLineHead(size_t position) override;
  bool OnText(const std::string& text) override;
  void OnLineEnd(size_t position, size_t offset) override;
  bool OnLabel(const std::string& name) override;
  bool OnTag(const std::string& name, Attributes attributes) override;
  bool OnLineTag(const std::string& name, const std::vector<std::string>& values) override;
  void OnError(const std::string& message) override;
  void OnBlankLine() override;

 private:
  void Append(CScriptBlock::Kind kind, std::string name, Attributes attributes = {});
  // The first attribute `name` requires that `attributes` lacks, or nullptr.
  const std::string* MissingAttribute(const std::string& name, const Attributes& attributes) const;
  void Preprocess(const std::string& name, const Attributes& attributes);
  void ApplyLineTag(const Attributes& attributes);
  void ApplyAutoInsert(const Attributes& attributes);
  void ApplyScpSupport(const Attributes& attributes);

  std::vector<CScriptBlock> records_;
  TagConfig tagConfig_;
  std::string blankLineText_;
  std::string lineHeadText_;
  std::string lineEndText_;
};

}  // namespace sorbeth
