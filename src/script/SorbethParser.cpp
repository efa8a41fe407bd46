/*
 * Turns scenario text into a flat list of CScriptBlock records by handling the scanner's
 * callbacks: each text, label and error, and each tag that passes its checks, is appended with the
 * current line. Tags are checked first against a fixed table of required attributes, and a tag
 * lacking one becomes an error record instead. Line tags are turned into ordinary tags through the
 * TagConfig. Tags starting with '&' change parser settings instead of producing records. The
 * auto-insert texts set that way are fed through Parse again at each line head, line end and blank
 * line, so their commands land in the same list.
 */
#include "script/SorbethParser.h"

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>

#include "base/Ini.h"
#include "base/Numbers.h"
#include "script/ParserMessages.h"

namespace sorbeth {
namespace {

using RequiredTable = std::unordered_map<std::string, std::vector<std::string>>;

// The attributes without which a tag is dropped, in the order they are checked.
const RequiredTable& Required() {
  // Built once on first use. Since add assigns rather than appends, a tag named in two calls would
  // keep only the later list.
  static const RequiredTable table = [] {
    RequiredTable t;
    auto add = [&t](std::initializer_list<const char*> tags,
                    std::initializer_list<const char*> attributes) {
      for (const char* tag : tags) t[tag].assign(attributes.begin(), attributes.end());
    };
    add({"&linetag"}, {"allow"});
    add({"&autoinsert"}, {"target"});
    add({"calllua"}, {"function"});
    add({"debug"}, {"mode"});
    add({"caption"}, {"data"});
    add({"direction"}, {"dir"});
    add({"openbrowser"}, {"url"});
    add({"autosave", "rclick", "automode", "skip", "hide"}, {"allow"});
    add({"save", "load", "splay", "video", "macroadd"}, {"file"});
    add({"slider"},
        {"x", "y", "background_path", "controller_path", "var_min", "var_max", "var_name", "id"});
    add({"uidel", "lydel", "lyprop", "lytweendel", "animedel", "setonclick", "delonclick",
         "setonrollover", "delonrollover", "setonrollout", "delonrollout", "sestop"},
        {"id"});
    add({"scetween"}, {"mode", "type"});
    add({"ruby"}, {"text"});
    add({"exec"}, {"command"});
    add({"lyc"}, {"id", "file"});
    add({"lytween"}, {"id", "from", "to", "msec", "param"});
    add({"anime"}, {"id", "mode"});
    add({"trans"}, {"type"});
    add({"sfadein", "sxfade"}, {"file", "time"});
    add({"sfadeout"}, {"time"});
    add({"seplay"}, {"id", "file"});
    add({"sefadein"}, {"id", "file", "time"});
    add({"sefadeout"}, {"id", "time"});
    add({"var"}, {"name"});
    add({"if", "loop"}, {"estimate"});
    return t;
  }();
  return table;
}

// Returns either the map's entry or a function-local static empty string, so an absent attribute
// reads as "" and the result is never a reference to a temporary.
const std::string& Value(const CScriptParser::Attributes& attributes, const char* name) {
  static const std::string empty;
  auto it = attributes.find(name);
  return it == attributes.end() ? empty : it->second;
}

}  // namespace

// The parsed ini is held by a shared_ptr captured in the returned function, so every copy of the
// TagConfig shares one parse. A missing section or key reads as "" through ReadString's default,
// which OnLineTag takes as no setting.
TagConfig TagConfigFromIni(const std::string& bytes, TextEncoding encoding) {
  auto ini = std::make_shared<CIni>();
  ini->Parse(bytes, encoding);
  return [ini](const std::string& section, const std::string& key) {
    return ini->ReadString(section, key, "");
  };
}

CSorbethParser::CSorbethParser(TextEncoding encoding, TagConfig tagConfig)
    : CScriptParser(encoding), tagConfig_(std::move(tagConfig)) {
  AddBlockTag("lua");
}

bool CSorbethParser::Parse(std::string_view text) {
  // Reserving runs only while Line() is 0; otherwise the text goes straight to the scanner.
  if (Line() == 0) {
    // Room for about one command per line or tag, so that a long file does not move its
    // commands again and again while the list grows.
    size_t estimate = 1;
    // Each newline or '[' adds one, so for "a\n[b]\n" the estimate is 1 + 2 + 1 = 4. The bitwise |
    // of the two comparisons adds 0 or 1 without a branch.
    for (char c : text) estimate += (c == '\n') | (c == '[');
    records_.reserve(records_.size() + estimate);
  }
  return CScriptParser::Parse(text);
}

void CSorbethParser::Append(CScriptBlock::Kind kind, std::string name, Attributes attributes) {
  // Every record carries the scanner's Line() at the time of the callback.
  records_.emplace_back(kind, Line(), std::move(name), std::move(attributes));
}

void CSorbethParser::OnLineHead(size_t) {
  // An empty text means no head insertion; otherwise its commands are parsed and appended here,
  // before those of the line itself.
  if (!lineHeadText_.empty()) Parse(lineHeadText_);
}

bool CSorbethParser::OnText(const std::string& text) {
  Append(CScriptBlock::Text, text);
  return false;
}

void CSorbethParser::OnLineEnd(size_t, size_t) {
  // Appended after the line's own commands; an empty text means none.
  if (!lineEndText_.empty()) Parse(lineEndText_);
}

bool CSorbethParser::OnLabel(const std::string& name) {
  Append(CScriptBlock::Label, name);
  return false;
}

void CSorbethParser::OnError(const std::string& message) {
  Append(CScriptBlock::Error, message);
}

void CSorbethParser::OnBlankLine() {
  if (!blankLineText_.empty()) Parse(blankLineText_);
}

// Checks in the table's order and reports the first gap, so "lyc" with only file set yields "id".
// The pointer refers into the static table and stays valid after the call. Tags not in the table
// never miss anything.
const std::string* CSorbethParser::MissingAttribute(const std::string& name,
                                                    const Attributes& attributes) const {
  auto it = Required().find(name);
  if (it == Required().end()) return nullptr;
  for (const std::string& attribute : it->second)
    if (!attributes.count(attribute)) return &attribute;
  return nullptr;
}

bool CSorbethParser::OnTag(const std::string& name, Attributes attributes) {
  // The check comes before the '&' dispatch, so a preprocessor tag without its required attribute
  // (e.g. "&autoinsert" without target) becomes an error record and changes no setting.
  if (const std::string* missing = MissingAttribute(name, attributes)) {
    TextEncoding encoding = Encoding();
    // The message is assembled from three ParserText pieces in the parser's encoding, placed
    // around the tag name and the attribute name.
    Append(CScriptBlock::Error, ParserText(ParserMessage::RequiredHead, encoding) + name +
                                    ParserText(ParserMessage::RequiredMiddle, encoding) + *missing +
                                    ParserText(ParserMessage::RequiredTail, encoding));
    return false;
  }
  // Names beginning with '&' never become records, and a name Preprocess does not know yields an
  // error there.
  if (!name.empty() && name[0] == '&') {
    Preprocess(name, attributes);
    return false;
  }
  Append(CScriptBlock::Tag, name, std::move(attributes));
  return false;
}

bool CSorbethParser::OnLineTag(const std::string& name, const std::vector<std::string>& values) {
  // A line tag with no values needs no configuration. It reaches OnTag with no attributes and
  // still goes through the required-attribute check.
  if (!values.empty() && !tagConfig_) {
    OnError(ParserText(ParserMessage::LineTagNoConfig, Encoding()));
    return false;
  }
  Attributes attributes;
  for (size_t i = 0; i < values.size(); ++i) {
    // Value i goes to the attribute named under section `name`, key i in decimal. With "0" → file
    // and "1" → time, the values {"a", "1000"} become file=a and time=1000.
    std::string attribute = tagConfig_(name, std::to_string(i));
    if (attribute.empty()) {
      // One unmapped position drops the whole line tag, leaving only this error record.
      OnError(ParserText(ParserMessage::LineTagNoSetting, Encoding()));
      return false;
    }
    // If two positions name the same attribute, the later value wins.
    attributes.insert_or_assign(std::move(attribute), values[i]);
  }
  return OnTag(name, std::move(attributes));
}

void CSorbethParser::Preprocess(const std::string& name, const Attributes& attributes) {
  if (name == "&linetag") {
    ApplyLineTag(attributes);
  } else if (name == "&autoinsert") {
    ApplyAutoInsert(attributes);
  } else if (name == "&scpsupport") {
    ApplyScpSupport(attributes);
  } else {
    OnError(ParserText(ParserMessage::UnknownPreprocessor, Encoding()));
  }
}

void CSorbethParser::ApplyLineTag(const Attributes& attributes) {
  // Atoi reads any non-numeric allow, such as "yes", as 0, which turns line tags off.
  if (Atoi(Value(attributes, "allow")) != 0) {
    const std::string& prefix = Value(attributes, "prefix");
    // Only the first byte of prefix is used; an empty prefix passes 0.
    SetLineTag(true, prefix.empty() ? 0 : prefix[0]);
  } else {
    // Turning line tags off keeps the current prefix rather than resetting it.
    SetLineTag(false, LineTagPrefix());
  }
}

void CSorbethParser::ApplyAutoInsert(const Attributes& attributes) {
  const std::string& target = Value(attributes, "target");
  // An absent command reads as "", which switches that insertion off because the line callbacks
  // skip an empty text.
  const std::string& command = Value(attributes, "command");
  // Any other target is ignored without an error.
  if (target == "blankline") {
    blankLineText_ = command;
  } else if (target == "linehead") {
    lineHeadText_ = command;
  } else if (target == "lineend") {
    lineEndText_ = command;
  }
}

void CSorbethParser::ApplyScpSupport(const Attributes& attributes) {
  const std::string& mode = Value(attributes, "mode");
  // An "&scpsupport" with no attributes at all clears the list like mode="init". With other
  // attributes but no mode, mode reads as "" and ends in the error branch.
  if (attributes.empty() || mode == "init") {
    ClearLineEndCommands();
  } else if (mode == "add" || mode == "addsp") {
    const std::string& command = Value(attributes, "command");
    // The presence of char, not its value, picks the per-character form, so char="" still goes to
    // AddCharLineEndCommand.
    if (attributes.count("char")) {
      AddCharLineEndCommand(Value(attributes, "char"), command);
    } else {
      AddLineEndCommand(command);
    }
  } else {
    OnError(ParserText(ParserMessage::ScpSupportMode, Encoding()));
  }
}

const std::vector<std::string>& RequiredAttributes(const std::string& tag) {
  static const std::vector<std::string> kNone;
  auto it = Required().find(tag);
  // kNone is a static, so the returned reference is valid for every tag, listed or not.
  return it == Required().end() ? kNone : it->second;
}

}  // namespace sorbeth
