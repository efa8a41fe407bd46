#include "app/CommandLine.h"

namespace sorbeth {

namespace {

bool IsSwitch(const std::string& arg) {
  return !arg.empty() && arg[0] == '-';
}

}  // namespace

CDynamicVariables::StringMap ParseCommandLine(const std::vector<std::string>& args) {
  CDynamicVariables::StringMap entries;
  int positional = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!IsSwitch(arg)) {
      entries[std::to_string(positional++)] = arg;
      continue;
    }
    const size_t dashes = arg.find_first_not_of('-');
    std::string name = dashes == std::string::npos ? std::string() : arg.substr(dashes);
    std::string value;
    if (i + 1 < args.size() && !IsSwitch(args[i + 1])) value = args[++i];
    entries[std::move(name)] = std::move(value);
  }
  return entries;
}

CDynamicVariables::StringMap ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return ParseCommandLine(args);
}

CApplicationArguments CApplicationArguments::FromStore(const CDynamicVariables& store) {
  return CApplicationArguments(store.GetStringMap(kApplicationArgumentsKey));
}

std::string CApplicationArguments::Value(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? std::string() : it->second;
}

}  // namespace sorbeth
