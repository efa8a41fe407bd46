/*
 * Runs scratch game folders for the end-to-end tests and reads back the flat JSON object the
 * engine writes with -dumpvars as a name-to-value map. A CE2eGame either copies a source game
 * folder or writes given files into its temporary folder. Run builds the engine's command line,
 * gives each run its own numbered vars and input files, and parses the dump only when the engine
 * left one.
 */
#include "E2eSupport.h"

#include <gtest/gtest.h>

namespace sorbeth::test {

namespace fs = std::filesystem;

namespace {

// Returns true on failure: no opening quote, or input that ends inside the string or an escape. On
// false, `out` holds the text and `i` is past the closing quote.
bool ReadJsonString(const std::string& json, size_t& i, std::string& out) {
  if (i >= json.size() || json[i] != '"') return true;
  ++i;
  out.clear();
  while (i < json.size() && json[i] != '"') {
    char c = json[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= json.size()) return true;
    char e = json[i++];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        if (i + 4 > json.size()) return true;
        // The four hex digits become a single char, keeping only the value's low byte; std::stoi
        // throws if they are not hex.
        out += static_cast<char>(std::stoi(json.substr(i, 4), nullptr, 16));
        i += 4;
        break;
      }
      default:
        out += e;
    }
  }
  if (i >= json.size()) return true;
  ++i;
  return false;
}

void SkipBlanks(const std::string& json, size_t& i) {
  while (i < json.size() &&
         (json[i] == ' ' || json[i] == '\n' || json[i] == '\r' || json[i] == '\t'))
    ++i;
}

}  // namespace

// A malformed entry or a non-string value ends parsing, and the pairs read so far are returned. A
// repeated name keeps its last value, and the comma between entries is optional.
std::map<std::string, std::string> ParseVariablesJson(const std::string& json) {
  std::map<std::string, std::string> vars;
  size_t i = 0;
  SkipBlanks(json, i);
  if (i >= json.size() || json[i] != '{') return vars;
  ++i;
  while (true) {
    SkipBlanks(json, i);
    if (i >= json.size() || json[i] == '}') break;
    std::string name, value;
    if (ReadJsonString(json, i, name)) break;
    SkipBlanks(json, i);
    if (i >= json.size() || json[i] != ':') break;
    ++i;
    SkipBlanks(json, i);
    if (ReadJsonString(json, i, value)) break;
    vars[name] = value;
    SkipBlanks(json, i);
    if (i < json.size() && json[i] == ',') ++i;
  }
  return vars;
}

namespace {
// The system.ini of a game folder of tests/e2e/ that brings none of its own.
constexpr const char* kFolderGameIni =
    "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=UTF-8\nSAVEPATH=save\nDEBUG_MODE=1\nDEBUG_LEVEL=1\n";
}  // namespace

CE2eGame::CE2eGame(const std::string& name) {
  const fs::path source = SourceDir() / "tests" / "e2e" / name;
  fs::copy(source, Folder(), fs::copy_options::recursive);
  // A source folder that brings its own system.ini keeps it.
  if (!fs::exists(Folder() / "system.ini")) WriteFileBytes(Folder() / "system.ini", kFolderGameIni);
}

CE2eGame::CE2eGame(const std::map<std::string, std::string>& files) {
  // Written first, so a "system.ini" entry in `files` overwrites this 64 x 48 default.
  WriteFileBytes(Folder() / "system.ini",
                 "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\nSAVEPATH=save\n");
  for (const auto& [name, bytes] : files) WriteFileBytes(Folder() / name, bytes);
}

GameRun CE2eGame::Run(const std::vector<std::string>& args, const std::string& input) {
  // Each call gets a fresh name (vars-1.json, vars-2.json, ...). A run that writes no dump
  // therefore returns empty vars rather than an earlier run's.
  const fs::path vars = dir_.Path() / ("vars-" + std::to_string(++runs_) + ".json");
  std::vector<std::string> argv = {EngineExe(), Folder().string(), "-headless", "-dumpvars",
                                   vars.string()};
  if (!input.empty()) {
    const fs::path script = dir_.Path() / ("input-" + std::to_string(runs_) + ".txt");
    WriteFileBytes(script, input);
    argv.insert(argv.end(), {"-input", script.string()});
  } else if (fs::exists(Folder() / "input.txt")) {
    argv.insert(argv.end(), {"-input", (Folder() / "input.txt").string()});
  }
  argv.insert(argv.end(), args.begin(), args.end());
  CommandResult result = RunCommand(argv);
  GameRun run;
  run.status = result.status;
  run.output = result.output;
  if (fs::exists(vars)) run.vars = ParseVariablesJson(ReadFileBytes(vars));
  return run;
}

}  // namespace sorbeth::test
