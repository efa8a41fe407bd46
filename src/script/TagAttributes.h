// Attribute reading conventions shared by the tag handlers.
#pragma once

#include <string>
#include <vector>

#include "base/Numbers.h"
#include "script/ScriptBlock.h"

namespace sorbeth {

// C atoi rules: leading white space, optional sign, digits; 0 when there are none.
inline int AttrInt(const CScriptBlock& command, const std::string& name) {
  return Atoi(command.Get(name));
}

// A switch: "1" turns on, "0" turns off; any other value or absence leaves `setting` unchanged.
inline void ApplySwitch(const CScriptBlock& command, const std::string& name, bool& setting) {
  const std::string& value = command.Get(name);
  if (value == "1") setting = true;
  if (value == "0") setting = false;
}

// A flag tested for truth when present: every value except exactly "0" is true.
inline bool FlagValue(const CScriptBlock& command, const std::string& name) {
  return command.Get(name) != "0";
}

// A comma-separated list, without trimming; the empty text is the empty list.
std::vector<std::string> SplitList(const std::string& text);

}  // namespace sorbeth
