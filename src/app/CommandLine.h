// The command line, kept in the configuration store as `ApplicationArguments`.
//
// The arguments arrive as a vector. An argument that begins with "-" is a switch named by the text
// after its leading dashes ("-frames" and "--frames" are both "frames"); when the next argument
// does not begin with "-", it is the switch's value, otherwise the value is empty. Every other
// argument is positional and named by its number ("0", "1", ...). A later duplicate replaces the
// earlier entry. "/" does not start a switch, because it starts absolute paths.
#pragma once

#include <string>
#include <vector>

#include "base/DynamicVariables.h"

namespace sorbeth {

inline constexpr const char* kApplicationArgumentsKey = "ApplicationArguments";

// `args` are the arguments after the program name.
CDynamicVariables::StringMap ParseCommandLine(const std::vector<std::string>& args);
// The process's argument vector; argv[0] (the program) is left out.
CDynamicVariables::StringMap ParseCommandLine(int argc, const char* const* argv);

// Read access to the parsed command line.
class CApplicationArguments {
 public:
  explicit CApplicationArguments(CDynamicVariables::StringMap entries)
      : entries_(std::move(entries)) {}
  // The entries stored under `ApplicationArguments`.
  static CApplicationArguments FromStore(
      const CDynamicVariables& store = CDynamicVariables::Instance());

  // True when the switch (or positional number) `name` was given, with or without a value.
  bool Has(const std::string& name) const { return entries_.count(name) != 0; }
  // Its value; empty when absent or given without a value.
  std::string Value(const std::string& name) const;
  const CDynamicVariables::StringMap& Entries() const { return entries_; }

 private:
  CDynamicVariables::StringMap entries_;
};

}  // namespace sorbeth
