// The backlog module's part of a game save: each setting under its key of the game-state record,
// the pages only when the save includes them, and boot values for what a record leaves out.
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "base/RecordStream.h"
#include "tags/backlog/BacklogModule.h"

namespace sorbeth::test {
namespace {

// Every backlog setting away from its boot value.
constexpr const char* kSettings =
    "[backlog allow=1 includefont=0 layer=blwin hide=face,name messagelayer=bl][writebacklog]"
    "[stop]";

// Runs the given script in an engine harness with a backlog module added, and keeps a pointer to
// that module so the tests can save, load and check its part of a game save.
struct CBacklogGame {
  explicit CBacklogGame(const std::string& script) : h(Files{{"main.iet", script}}) { Start(); }
  // Start can be called again for a fresh run: the harness starts over, a new module is added and
  // the pointer is fetched again from the current engine. Boot returns false when it succeeds.
  void Start() {
    h.Start();
    h.engine->AddModule(std::make_unique<CBacklogModule>());
    module = h.engine->Find<CBacklogModule>();
    EXPECT_FALSE(h.Boot());
  }
  // Writes only this module's part into an empty record; includeBacklog decides whether the pages
  // go in, and the settings are written either way.
  std::string Saved(bool includeBacklog) const {
    CRecordStream record;
    CGameSaveOptions options;
    options.includeBacklog = includeBacklog;
    module->Save(record, options);
    record.Finish();
    return std::string(record.Bytes());
  }
  void Load(const std::string& bytes) {
    CRecordStream record;
    record.Load(bytes.data(), bytes.size());
    module->Load(record);
  }
  // Adds one text page with a default font, so the tests can tell whether pages were saved or
  // cleared.
  void AddPage(const std::string& text) {
    module->Backlog().AddPage({CFontProperty()}, {CScriptBlock(CScriptBlock::Text, 1, text)}, true,
                              "");
  }
  // The state right after boot, checked after Boot and after loading a record that holds none of
  // the module's keys.
  void ExpectBootValues() {
    const CWindowRules& rules = h.engine->WindowRules();
    EXPECT_FALSE(rules.backlogAllowed);
    EXPECT_EQ(rules.backlogLayer, "backlog");
    EXPECT_TRUE(rules.backlogHideWindows.empty());
    EXPECT_TRUE(module->Settings().record);
    EXPECT_TRUE(module->Settings().includeFont);
    EXPECT_TRUE(module->Settings().windowLayers.empty());
    EXPECT_EQ(module->Backlog().GetPageCount(), 0u);
  }

  CEngineHarness h;
  CBacklogModule* module = nullptr;
};

TEST(BacklogModule, AGameSaveKeepsEverySettingUnderItsKey) {
  CBacklogGame game(kSettings);
  game.h.RunToExit(5);
  game.AddPage("a");
  game.AddPage("b");
  const std::string bytes = game.Saved(true);

  CRecordStream record;
  record.Load(bytes.data(), bytes.size());
  bool allowed = false, recording = true, includeFont = true;
  std::map<std::string, CIconInfo> windows;
  std::set<std::string> hide;
  std::string layer;
  // Read returns false when it finds and reads the key; each setting has its own key, and the
  // pages are read separately below.
  EXPECT_FALSE(record.Read(17, allowed));
  EXPECT_FALSE(record.Read(20, windows));
  EXPECT_FALSE(record.Read(37, hide));
  EXPECT_FALSE(record.Read(52, recording));
  EXPECT_FALSE(record.Read(61, includeFont));
  EXPECT_FALSE(record.Read(62, layer));
  EXPECT_TRUE(allowed);
  // The layer given as layer=blwin is stored under the empty name in the window map.
  EXPECT_EQ(windows, (std::map<std::string, CIconInfo>{{"", CIconInfo(true, "blwin")}}));
  EXPECT_EQ(hide, (std::set<std::string>{"face", "name"}));
  EXPECT_FALSE(recording);
  EXPECT_FALSE(includeFont);
  EXPECT_EQ(layer, "bl");
  CBackLog pages;
  // Both added pages are in the record, because this save included the backlog.
  EXPECT_FALSE(record.Read(31, pages));
  EXPECT_EQ(pages.GetPageCount(), 2u);

  // A fresh run loads all of it back.
  game.Start();
  // The restarted game is back at boot values, so saving the same bytes again after Load shows the
  // record brought back every setting and both pages.
  game.ExpectBootValues();
  game.Load(bytes);
  EXPECT_EQ(game.Saved(true), bytes);
}

TEST(BacklogModule, TheAutomaticSaveLeavesThePagesOut) {
  CBacklogGame game(kSettings);
  game.h.RunToExit(5);
  game.AddPage("a");
  const std::string bytes = game.Saved(false);
  CRecordStream record;
  record.Load(bytes.data(), bytes.size());
  CBackLog pages;
  // Read returns true here: with includeBacklog false the record has no pages key.
  EXPECT_TRUE(record.Read(31, pages));

  // Loading it starts a new, empty backlog; the settings come back.
  game.AddPage("b");
  // Page "b" was added after the save, and loading this record still leaves no pages at all.
  game.Load(bytes);
  EXPECT_EQ(game.module->Backlog().GetPageCount(), 0u);
  EXPECT_TRUE(game.h.engine->WindowRules().backlogAllowed);
  EXPECT_FALSE(game.module->Settings().record);
}

TEST(BacklogModule, BootAndARecordWithoutTheKeysGiveTheDefaults) {
  CBacklogGame game(kSettings);
  game.h.RunToExit(5);
  game.AddPage("a");
  // Booting again gives back every boot value, even after the script changed all settings and a
  // page was added.
  ASSERT_FALSE(game.h.Boot());
  game.ExpectBootValues();

  // A finished record with no keys: loading it must also give the boot values.
  CRecordStream empty;
  empty.Finish();
  game.Load(std::string(empty.Bytes()));
  game.ExpectBootValues();
}

}  // namespace
}  // namespace sorbeth::test
