/*
 * Turns the argument vector into a name-to-value map, checks that map against the table of known
 * switches, and builds the help and version texts from the same table. ParseCommandLine runs first
 * and knows nothing of the table. CheckCommandLine then looks up each non-positional name with
 * FindSwitch, and when a name is unknown it offers the closest known one, found by edit distance.
 * CApplicationArguments only reads the map once it has been stored in the configuration store.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <string_view>

namespace sorbeth {

namespace {

// Only a leading '-' marks a switch, so a value that itself begins with '-' is read as the next
// switch rather than as a value.
bool IsSwitch(const std::string& arg) {
  return !arg.empty() && arg[0] == '-';
}

#ifndef SORBETH_VERSION
// The build may define the version and build texts; when it does not, VersionText prints "unknown"
// for them.
#define SORBETH_VERSION "unknown"
#endif
#ifndef SORBETH_BUILD
#define SORBETH_BUILD "unknown build"
#endif

// Matches either the name or the alias, so "-h" and "-help" find the same entry. Returns the first
// matching table entry, or null when none matches.
const SwitchInfo* FindSwitch(const std::string& name) {
  for (const SwitchInfo& info : KnownSwitches()) {
    if (name == info.name || name == info.alias) return &info;
  }
  return nullptr;
}

// The number of single-byte insertions, deletions and replacements that turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  // Keeps one row of the distance table: row[j] is the distance from the first i bytes of `a` to
  // the first j bytes of `b`. `diagonal` saves the previous row's value at j-1 before it is
  // overwritten. For "frmes" and "frames" the result is 1, for one insertion.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      // The cheapest of a deletion, an insertion, or keeping or replacing the byte.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known switch closest to a misspelt one, when it is close enough to be meant.
std::string NearestSwitch(const std::string& name) {
  // A name more than two edits away from every known switch gets no suggestion.
  constexpr size_t kMaxDistance = 2;
  std::string best;
  size_t bestDistance = kMaxDistance + 1;
  for (const SwitchInfo& info : KnownSwitches()) {
    const size_t distance = EditDistance(name, info.name);
    // The distance must also be smaller than the known name's length: "x" is one edit from "s" but
    // is not offered. Only main names are compared, not aliases, and on a tie the earlier table
    // entry stays because the test is strictly less.
    if (distance < bestDistance && distance < std::string(info.name).size()) {
      best = info.name;
      bestDistance = distance;
    }
  }
  return best;
}

// Lets a check set its message and return true in one statement.
bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return true;
}

}  // namespace

const std::vector<SwitchInfo>& KnownSwitches() {
  using V = SwitchValue;
  // Built once, on the first call. This order is both the order of the help text and the order
  // that decides NearestSwitch ties.
  static const std::vector<SwitchInfo> kSwitches = {
      {"help", "h", V::kNone, "", "show this text and exit"},
      {"version", "", V::kNone, "", "show the version and build and exit"},
      {"fsr", "", V::kNone, "", "force the software renderer"},
      {"renderer", "", V::kRequired, "gl|software",
       "the renderer (overrides RENDERER and FORCE_SOFTWARE_RENDER)"},
      {"s", "S", V::kOptional, "", "screen-saver protocol (SCREEN_SAVER=1): run the screen saver"},
      {"p", "P", V::kOptional, "WINDOW", "screen-saver protocol: preview request, quit at once"},
      {"c", "C", V::kOptional, "WINDOW", "screen-saver protocol: show the settings text"},
      {"headless", "", V::kNone, "", "run without a window or sound device, on a virtual clock"},
      {"frames", "", V::kRequired, "N", "stop after N frames"},
      {"timeout", "", V::kRequired, "SECONDS", "headless: end the run after this much real time"},
      {"size", "", V::kRequired, "WxH", "client size of the window"},
      {"input", "", V::kRequired, "FILE", "scripted input for -headless"},
      {"capture", "", V::kRequired, "DIR", "write presented frames as DIR/frame-NNNNNN.png"},
      {"capture-at", "", V::kRequired, "A,B,...", "the frames -capture writes (the first is 1)"},
      {"capture-every", "", V::kRequired, "N", "-capture writes every Nth frame"},
      {"dumpvars", "", V::kRequired, "FILE", "at exit, every variable as JSON"},
      {"log", "", V::kRequired, "FILE", "the debug log to FILE as well (turns the log on)"},
      {"loglevel", "", V::kRequired, "N", "the log level of -log when system.ini sets none (3)"},
      {"dialog", "", V::kRequired, "yes|no", "headless: the answer to every Yes/No message box"},
      {"stats", "", V::kRequired, "FILE", "headless: memory and descriptors every -stats-every"},
      {"stats-every", "", V::kRequired, "N", "frames between two -stats lines (1000)"},
  };
  return kSwitches;
}

bool CheckCommandLine(const CDynamicVariables::StringMap& entries, CommandLineRequest& request,
                      std::string& error) {
  request = CommandLineRequest::kRun;
  error.clear();
  // Checked before any validation, so "-help -bogus" prints the help instead of an error.
  if (entries.count("help") || entries.count("h")) {
    request = CommandLineRequest::kHelp;
    return false;
  }
  if (entries.count("version")) {
    request = CommandLineRequest::kVersion;
    return false;
  }
  for (const auto& [name, value] : entries) {
    // Names made only of digits are the positional arguments from ParseCommandLine, not switches.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) continue;
    const SwitchInfo* info = FindSwitch(name);
    if (!info) {
      const std::string nearest = NearestSwitch(name);
      return Fail(error, "unknown switch -" + name +
                             (nearest.empty() ? "" : " (did you mean -" + nearest + "?)"));
    }
    // An optional value may be there or not, so only these two cases fail.
    if (info->value == SwitchValue::kRequired && value.empty())
      return Fail(error, "-" + name + " needs a value (" + info->placeholder + ")");
    if (info->value == SwitchValue::kNone && !value.empty())
      return Fail(error, "-" + name + " takes no value (put the game folder first): \"" + value +
                             "\"");
  }
  return false;
}

std::string CommandLineHelp() {
  std::string text =
      "Usage: sorbeth [GAME_DIR] [switches]\n"
      "\n"
      "Plays the game in GAME_DIR (a folder with system.ini and the scenarios, loose or in .pfs\n"
      "archives); without it, the game beside the executable, or else the demo game. GAME_DIR\n"
      "comes first: a switch takes the next word as its value. Switches begin with - or --.\n"
      "\n"
      "Switches:\n";
  for (const SwitchInfo& info : KnownSwitches()) {
    // The two switches every program has are shown in their usual long form.
    const std::string_view name = info.name;
    const bool usual = name == "help" || name == "version";
    std::string left = std::string(usual ? "  --" : "  -") + info.name;
    if (*info.alias) left += std::string(", -") + info.alias;
    if (*info.placeholder) {
      // An optional value is shown in brackets, e.g. "  -p, -P [WINDOW]".
      left += info.value == SwitchValue::kOptional ? " [" : " ";
      left += info.placeholder;
      if (info.value == SwitchValue::kOptional) left += "]";
    }
    constexpr size_t kColumn = 28;
    // Pads the left part to column 28, or adds a single space when it is already that long: "
    // -frames N" (11 bytes) gets 17 spaces.
    left.resize(std::max(kColumn, left.size() + 1), ' ');
    text += left + info.meaning + "\n";
  }
  text +=
      "\n"
      "Exit status: 0 the game ended, 2 it could not start or the command line is wrong,\n"
      "3 -timeout ended a headless run.\n";
  return text;
}

std::string VersionText() {
  return std::string("sorbeth ") + SORBETH_VERSION + " (" + SORBETH_BUILD + ")\n";
}

CDynamicVariables::StringMap ParseCommandLine(const std::vector<std::string>& args) {
  CDynamicVariables::StringMap entries;
  // Counts positional arguments only, so in "game -fsr extra" the word "game" is "0".
  int positional = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!IsSwitch(arg)) {
      entries[std::to_string(positional++)] = arg;
      continue;
    }
    // Any number of leading dashes is dropped; an argument made only of dashes gives an empty
    // name.
    const size_t dashes = arg.find_first_not_of('-');
    std::string name = dashes == std::string::npos ? std::string() : arg.substr(dashes);
    std::string value;
    // The next argument is taken as the value, so a positional word placed after a switch is
    // consumed: "-fsr game" stores "game" under "fsr", which CheckCommandLine then rejects.
    if (i + 1 < args.size() && !IsSwitch(args[i + 1])) value = args[++i];
    entries[std::move(name)] = std::move(value);
  }
  return entries;
}

CDynamicVariables::StringMap ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // A null entry becomes an empty positional argument instead of being dropped, so the later
  // positions keep their numbers.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return ParseCommandLine(args);
}

CApplicationArguments CApplicationArguments::FromStore(const CDynamicVariables& store) {
  return CApplicationArguments(store.GetStringMap(kApplicationArgumentsKey));
}

// Returns a copy; an absent name gives empty text.
std::string CApplicationArguments::Value(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? std::string() : it->second;
}

}  // namespace sorbeth
