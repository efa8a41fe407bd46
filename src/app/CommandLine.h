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

// What a switch takes after it.
enum class SwitchValue {
  kNone,      // nothing: a word after it is a mistake (usually the game folder put last)
  kRequired,  // a value that must be there
  kOptional,  // a value that may be there (the screen-saver protocol's window number)
};

// One switch the engine reads.
struct SwitchInfo {
  const char* name;         // without its leading dashes
  const char* alias;        // another name for the same switch; empty for none
  SwitchValue value;
  const char* placeholder;  // the value as the help shows it ("N", "FILE"); empty for none
  const char* meaning;      // one line of the help
};

// Every switch the engine reads, in the order the help lists them.
const std::vector<SwitchInfo>& KnownSwitches();

// What the command line asks for before any game is opened.
enum class CommandLineRequest { kRun, kHelp, kVersion };

// Checks the parsed command line against KnownSwitches(): `--help`/`-h` and `--version` win over
// everything else; otherwise an unknown switch, a missing value or a value after a switch that
// takes none is an error. Returns true on failure with `error` naming the switch, in English.
bool CheckCommandLine(const CDynamicVariables::StringMap& entries, CommandLineRequest& request,
                      std::string& error);

// The text of `--help`: usage and the switch table.
std::string CommandLineHelp();
// The text of `--version`: the version and how this executable was built.
std::string VersionText();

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
