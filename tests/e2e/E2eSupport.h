// Runs a game folder of tests/e2e/ headless in a scratch copy and reads its variables back.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace sorbeth::test {

struct GameRun {
  int status = -1;
  std::string output;
  std::map<std::string, std::string> vars;  // from -dumpvars
  bool Has(const std::string& name) const { return vars.count(name) != 0; }
  std::string Var(const std::string& name) const {
    auto it = vars.find(name);
    return it == vars.end() ? "<absent>" : it->second;
  }
};

// The switch that stops a run after `n` frames.
inline std::vector<std::string> Frames(int n) {
  return {"-frames", std::to_string(n)};
}

// Parses the flat JSON object of -dumpvars (string values only).
std::map<std::string, std::string> ParseVariablesJson(const std::string& json);

// A copy of tests/e2e/<name>/ in a temporary folder, so that save files stay out of the source
// tree; runs keep their saves between them, as a player's game would. A folder without a
// system.ini gets the standard one: 320 x 240, UTF-8, saves in "save", debug log at level 1.
class CE2eGame {
 public:
  explicit CE2eGame(const std::string& name);
  // A game made of `files` (name to bytes), with a default system.ini when none is given.
  explicit CE2eGame(const std::map<std::string, std::string>& files);
  // Runs the game headless with `args` added (for example -frames 10). An `input.txt` in the game
  // folder is passed as -input unless `input` names another script text.
  GameRun Run(const std::vector<std::string>& args = {}, const std::string& input = "");
  std::filesystem::path Folder() const { return dir_.Path() / "game"; }

 private:
  CTempDir dir_;
  int runs_ = 0;
};

}  // namespace sorbeth::test
