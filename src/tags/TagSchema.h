// The writer's view of the scenario language, as data: every tag with its attributes (type,
// default, required or not, meaning, an example) and every system function of the `var` tag.
// docs/REFERENCE.md is generated from this table (ReferenceText), and tests hold it to the tag
// catalogue, the parser's required attributes and the attribute names the handlers read; a
// checker of scenarios can read the same table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorbeth {

// What an attribute's value is. A checker can test files, scenarios and labels for existence.
enum class AttributeType {
  kText,      // any text
  kInt,       // a decimal number (C atoi: text after the number is ignored, none gives 0)
  kSwitch,    // "1" turns on, "0" turns off, anything else changes nothing
  kFlag,      // present and not exactly "0"
  kChoice,    // one of the words of `values`
  kList,      // comma-separated items
  kColour,    // hexadecimal RRGGBB
  kFile,      // a game file (image, sound, font, movie, save file...), loose or in an archive
  kScenario,  // a scenario file (.iet)
  kLabel,     // a label of the scenario file named by the tag (without the "*")
  kLayer,     // a layer path ("a.b"); some tags take "!" (the root) or "~NAME" (a message window)
  kVariable,  // a variable name
  kTagName,   // the name of a tag or macro
};

// The word the reference prints for a type.
const char* AttributeTypeName(AttributeType type);

struct AttributeSchema {
  const char* name;
  AttributeType type;
  const char* defaultValue;  // as a writer reads it; empty when the attribute has none
  bool required;             // the parser reports a tag without it
  const char* meaning;       // one line
  const char* values = "";   // kChoice: the words, "|"-separated
};

struct TagSchema {
  std::string name;
  std::string meaning;  // one line
  std::string example;  // one scenario line
  std::vector<AttributeSchema> attributes;
  // Attributes beyond these are passed on (to a Lua function), not unknown.
  bool passesOthers = false;
};

// A system function of the `var` tag (`[var name=R system=F ...]`).
struct VarFunctionSchema {
  const char* name;
  const char* result;  // what lands in the variable `name`
  std::vector<AttributeSchema> attributes;
};

// Every tag of the catalogue, in the reference's order.
const std::vector<TagSchema>& TagSchemas();
// Null when `name` is not a tag.
const TagSchema* FindTagSchema(std::string_view name);
// Null when the tag has no such attribute.
const AttributeSchema* FindAttributeSchema(const TagSchema& tag, std::string_view name);

const std::vector<VarFunctionSchema>& VarFunctionSchemas();

// The tag and `var` function sections of docs/REFERENCE.md, in Markdown.
std::string ReferenceText();

}  // namespace sorbeth
