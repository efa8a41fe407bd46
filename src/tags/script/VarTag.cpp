// The `var` tag: `data` stores a value (already evaluated when it began with "$"); otherwise
// `system` names one of the system functions of VarFunctions.h. The tag never waits.
#include "engine/Sorbeth.h"
#include "script/SorbethVariables.h"
#include "script/TagAttributes.h"
#include "tags/engine/EngineTags.h"
#include "tags/script/VarFunctions.h"

namespace sorbeth {

// `name_` refers to the command's own `name` attribute, so a CVarCall must not outlive the command
// it was made from.
CVarCall::CVarCall(CSorbeth& engine, const CScriptBlock& command)
    : engine_(engine), command_(command), name_(command.Get("name")) {}

const std::string& CVarCall::Get(const std::string& attribute) const {
  return command_.Get(attribute);
}

bool CVarCall::Has(const std::string& attribute) const {
  return command_.Has(attribute);
}

// An empty value still sets the flag; only an absent attribute or exactly "0" clears it.
bool CVarCall::Flag(const std::string& attribute) const {
  return command_.Has(attribute) && command_.Get(attribute) != "0";
}

int CVarCall::Int(const std::string& attribute) const {
  return AttrInt(command_, attribute);
}

// With name "r" and field "x" this gives "r.x"; an empty name gives ".x".
std::string CVarCall::Field(std::string_view field) const {
  std::string name = name_;
  name += '.';
  name += field;
  return name;
}

void CVarCall::SetInt(int32_t value) const {
  engine_.Variables().SetInt(name_, value);
}

void CVarCall::SetString(std::string_view text) const {
  engine_.Variables().SetString(name_, text);
}

void CVarCall::SetInt(std::string_view field, int32_t value) const {
  engine_.Variables().SetInt(Field(field), value);
}

void CVarCall::SetString(std::string_view field, std::string_view text) const {
  engine_.Variables().SetString(Field(field), text);
}

// The size is written before the elements; elements left over from an earlier, longer array are
// not removed.
void CVarCall::SetArray(const std::vector<std::string>& elements) const {
  SetInt("size", static_cast<int32_t>(elements.size()));
  for (size_t i = 0; i < elements.size(); ++i) SetString(std::to_string(i), elements[i]);
}

namespace {

const VarFunctionTable& Functions() {
  // Built once on first use; if two Add functions registered the same name, the later one in this
  // order would win.
  static const VarFunctionTable table = [] {
    VarFunctionTable functions;
    AddTextFunctions(functions);
    AddEncodingFunctions(functions);
    AddSystemFunctions(functions);
    AddFileFunctions(functions);
    AddMessageFunctions(functions);
    return functions;
  }();
  return table;
}

}  // namespace

void RegisterVarTag(CSorbeth& engine) {
  CSorbeth* e = &engine;
  engine.Registry().Register("var", [e](CScriptBlock& command, bool) {
    // When both `data` and `system` are given, only `data` is stored and no function runs.
    if (command.Has("data")) {
      e->Variables().SetString(command.Get("name"), command.Get("data"));
      return false;
    }
    // An unknown or absent `system` does nothing.
    auto function = Functions().find(command.Get("system"));
    // The temporary CVarCall lives until the end of this full expression, so the references it
    // holds stay valid for the whole call.
    if (function != Functions().end()) function->second(CVarCall(*e, command));
    return false;
  });
}

}  // namespace sorbeth
