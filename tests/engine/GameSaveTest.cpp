// Game saves at the engine level: the interpreter's own state goes into a save and comes back in a
// new engine; damaged or foreign files are refused without touching the running game, or read as
// far as they go; the automatic saves are written where the game stands.
#include <gtest/gtest.h>

#include "anim/TextTweenInfo.h"
#include "base/SerializerExtension.h"
#include "engine/EngineHarness.h"
#include "engine/SaveData.h"
#include "engine/TweenInfoSerializer.h"
#include "platform/KeyCodes.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

constexpr int kKeyX = 88;

std::string Int32(int32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)));
  return bytes;
}

// A script that sets much of the engine's state, calls a subroutine and saves inside it.
const Files kGame = {
    {"main.iet",
     "[automode allow=1 stopbyclick=0 syncse=a,b][skip allow=0][rclick allow=1 file=menu.iet]"
     "[autosave allow=1][macroadd file=more.iet][setonpush key=65 label=pushed]"
     "[setonhidein label=hidden][var name=x data=42][var name=g.keep data=7]"
     "[call label=sub][var name=back data=1][stop]\n"
     "*sub\n[var name=inside data=1][save file=slot.dat][@][return]\n"
     "*pushed\n[stop]\n*hidden\n[stop]\n"},
    {"more.iet", "*m\n[return]\n"},
    {"menu.iet", "[return]\n"}};

TEST(GameSave, TheEngineStateComesBackInANewEngine) {
  CEngineHarness h(kGame);
  ASSERT_FALSE(h.Boot());
  h.Frames(3);
  ASSERT_EQ(h.engine->State(), ClickWait);
  ASSERT_TRUE(fs::exists(h.SaveDir() / "slot.dat"));

  h.Start();
  ASSERT_FALSE(h.Boot());
  // The key configuration is the player's: a load keeps it.
  h.engine->KeyConfig().Clear(kAdvance);
  h.engine->KeyConfig().Bind(kAdvance, kKeyX);
  ASSERT_FALSE(h.engine->SaveData().LoadFile("slot.dat"));

  CSorbeth& e = *h.engine;
  // The save was made before the click wait: the game goes on from there.
  EXPECT_EQ(e.State(), Running);
  h.Frame();
  EXPECT_EQ(e.State(), ClickWait);
  EXPECT_EQ(e.Caret().file, "main.iet");
  ASSERT_EQ(e.CallStack().size(), 1u);
  EXPECT_EQ(h.Var("x"), "42");
  EXPECT_EQ(h.Var("inside"), "1");
  EXPECT_EQ(h.Var("g.keep"), "7");
  EXPECT_EQ(h.Var("s.engineversion"), "1.40.0.1463");
  EXPECT_TRUE(e.AutoModeAllowed());
  EXPECT_FALSE(e.SkipAllowed());
  EXPECT_FALSE(e.AutoModeRules().stopByClick);
  EXPECT_EQ(e.AutoModeRules().syncSe, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(e.RightClick().allowed);
  EXPECT_EQ(e.RightClick().file, "menu.iet");
  EXPECT_EQ(e.AutosaveMode(), 1);
  EXPECT_EQ(e.MacroFiles(), (std::vector<std::string>{"macro.iet", "more.iet"}));
  ASSERT_EQ(e.KeyHandlers().count(65), 1u);
  EXPECT_EQ(e.KeyHandlers()[65].Get("label"), "pushed");
  EXPECT_EQ(e.EventHandler(kEventHideIn).Get("label"), "hidden");

  // Return no longer advances, X does; the return then goes back to the caller.
  h.keys.triggered.insert(kKeyReturn);
  h.Frame();
  EXPECT_EQ(e.State(), ClickWait);
  h.keys.triggered.insert(kKeyX);
  h.Frames(2);
  EXPECT_EQ(h.Var("back"), "1");
}

// Each case is written over a game that stands at its click wait; a refused file changes nothing.
TEST(GameSave, DamagedAndForeignFilesAreRefusedWholeOrRead) {
  CEngineHarness h(kGame);
  ASSERT_FALSE(h.Boot());
  h.Frames(3);
  const std::string good = ReadFileBytes(h.SaveDir() / "slot.dat");
  ASSERT_GT(good.size(), 8u);
  const std::string record = good.substr(8);

  struct Case {
    const char* name;
    std::string bytes;
    bool refused;
  };
  const Case cases[] = {
      {"version 999", "BOWS" + Int32(999) + record, true},
      {"version 1100", "BOWS" + Int32(1100) + record, true},
      {"version 1000", "BOWS" + Int32(1000) + record, false},
      {"version 1099", "BOWS" + Int32(1099) + record, false},
      {"shorter than the header", good.substr(0, 7), true},
      {"no magic", "BOXS" + good.substr(4), true},
      {"empty", "", true},
      // A kind the engine does not know is read and nothing is applied.
      {"unknown kind", "BOWZ" + good.substr(4), false},
      // A record that does not decode whole is refused whole.
      {"cut in the middle", good.substr(0, good.size() / 2), true},
      {"header only", good.substr(0, 8), true},
      {"key table claims more",
       "BOWS" + Int32(1000) + Int32(1 << 30) + Int32(3) + Int32(12) + Int32(1 << 30), true},
  };
  for (const Case& c : cases) {
    h.Start();
    ASSERT_FALSE(h.Boot());
    h.Frames(3);
    h.engine->Variables().SetInt("marker", 5);
    ASSERT_EQ(h.engine->State(), ClickWait);
    WriteFileBytes(h.SaveDir() / "case.dat", c.bytes);
    EXPECT_EQ(h.engine->SaveData().LoadFile("case.dat"), c.refused) << c.name;
    if (c.refused || c.bytes[3] != 'S') {
      EXPECT_EQ(h.Var("marker"), "5") << c.name;
      EXPECT_EQ(h.engine->State(), ClickWait) << c.name;
      EXPECT_EQ(h.engine->CallStack().size(), 1u) << c.name;
    } else {
      EXPECT_EQ(h.Var("marker"), "<absent>") << c.name << ": a game save starts over";
      // Whatever was read, the game goes on.
      h.keys.triggered.insert(kKeyReturn);
      h.Frames(3);
      EXPECT_NE(h.engine->State(), Restoring) << c.name;
    }
  }
  EXPECT_TRUE(h.engine->SaveData().LoadFile("missing.dat"));
}

// The save file as written: "BOWS", the version, the record, then its checksum (the tag, the
// record's length, its CRC-32).
constexpr size_t kChecksumSize = 12;

// Where the field of `key` starts in a save file (its key table follows the 8-byte header).
size_t FieldAt(const std::string& file, int key) {
  auto int32 = [&file](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(file[at + i]);
    return static_cast<int32_t>(v);
  };
  const int32_t count = int32(8);
  for (int32_t i = 0; i < count; ++i) {
    if (int32(12 + 8 * i) == key) return 8 + static_cast<size_t>(int32(16 + 8 * i));
  }
  ADD_FAILURE() << "no key " << key;
  return 8;
}

std::string Replaced(std::string bytes, size_t at, const std::string& with) {
  return bytes.replace(at, with.size(), with);
}

// Damaged copies of a real save: each is refused whole, leaving the running game as it stood and
// able to save, or it loads exactly what was saved.
TEST(GameSave, DamagedSavesAreRefusedWholeOrLoadExactly) {
  CEngineHarness h(kGame);
  ASSERT_FALSE(h.Boot());
  h.Frames(3);
  const std::string good = ReadFileBytes(h.SaveDir() / "slot.dat");
  ASSERT_GT(good.size(), 200u);
  ASSERT_EQ(good.substr(good.size() - kChecksumSize, 4), "CRC1");
  // A file written before the checksum: the same record without it.
  const std::string old = good.substr(0, good.size() - kChecksumSize);
  const std::string huge = Int32(0x7fffffff);

  struct Case {
    std::string name;
    std::string bytes;
    bool loads;
  };
  std::vector<Case> cases = {
      {"as written", good, true},
      {"written before the checksum", old, true},
      {"call stack count 2^31", Replaced(old, FieldAt(old, 4), huge), false},
      {"macro file count 2^31", Replaced(old, FieldAt(old, 36), huge), false},
      {"cursor record length 2^31", Replaced(old, FieldAt(old, 3), huge), false},
      {"variables record length 2^31", Replaced(old, FieldAt(old, 30), huge), false},
      {"negative layer record count", Replaced(old, FieldAt(old, 26), Int32(-5)), false},
      {"right-click file length 2^31", Replaced(old, FieldAt(old, 51), huge), false},
      {"huge count under a good checksum's tag", Replaced(good, FieldAt(good, 4), huge), false},
  };
  for (int i = 1; i < 16; i += 2) {
    const size_t cut = good.size() * i / 16;
    cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut), false});
    cases.push_back({"written before the checksum, cut at " + std::to_string(cut),
                     old.substr(0, old.size() * i / 16), false});
    std::string flipped = good;
    const size_t at = 8 + (good.size() - 8) * i / 16;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
    cases.push_back({"bit flipped at " + std::to_string(at), flipped, false});
  }

  for (const Case& c : cases) {
    h.Start();
    ASSERT_FALSE(h.Boot());
    h.Frames(3);
    ASSERT_EQ(h.engine->State(), ClickWait);
    h.engine->Variables().SetInt("marker", 5);
    WriteFileBytes(h.SaveDir() / "case.dat", c.bytes);
    const bool refused = h.engine->SaveData().LoadFile("case.dat");
    ASSERT_EQ(!refused, c.loads) << c.name;
    CSorbeth& e = *h.engine;
    if (refused) {
      EXPECT_NE(e.SaveData().Refusal(), "") << c.name;
      EXPECT_EQ(h.Var("marker"), "5") << c.name;
      EXPECT_EQ(e.State(), ClickWait) << c.name;
    } else {
      EXPECT_EQ(h.Var("marker"), "<absent>") << c.name;
      EXPECT_EQ(e.State(), Running) << c.name;
      EXPECT_EQ(e.MacroFiles(), (std::vector<std::string>{"macro.iet", "more.iet"})) << c.name;
      EXPECT_EQ(e.RightClick().file, "menu.iet") << c.name;
    }
    // Either way the game stands where a save starts from: x and the call into `sub`.
    EXPECT_EQ(h.Var("x"), "42") << c.name;
    EXPECT_EQ(e.CallStack().size(), 1u) << c.name;
    EXPECT_EQ(e.Caret().file, "main.iet") << c.name;
    // And it still saves, and loads what it saved.
    ASSERT_FALSE(e.SaveData().LoadBytes(e.SaveData().GameSaveBytes(true)))
        << c.name << ": " << e.SaveData().Refusal();
    EXPECT_EQ(h.Var("x"), "42") << c.name;
  }
}

TEST(GameSave, DamagedPersistentFilesAreRefusedWhole) {
  CEngineHarness h(Files{{"main.iet", "[var name=g.a data=1][var name=g.b data=2][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  h.engine->SaveData().WritePersistent(true);
  const std::string good = ReadFileBytes(h.SaveDir() / CSaveData::kGlobalFile);
  h.engine->Variables().SetInt("g.a", 7);
  h.engine->Variables().SetInt("g.b", 8);
  // Cut inside the variables' map: neither variable is read back.
  const std::string cut = good.substr(0, good.size() - kChecksumSize - 3);
  EXPECT_TRUE(h.engine->SaveData().LoadBytes(cut, CSaveData::kKindGlobal));
  EXPECT_EQ(h.Var("g.a"), "7");
  EXPECT_EQ(h.Var("g.b"), "8");
  EXPECT_FALSE(h.engine->SaveData().LoadBytes(good, CSaveData::kKindGlobal));
  EXPECT_EQ(h.Var("g.a"), "1");
  EXPECT_EQ(h.Var("g.b"), "2");
}

TEST(GameSave, RecordsReplayOnlyTheCommandsThatRecordThemselves) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  ASSERT_FALSE(h.Boot());
  CScriptBlock planted(CScriptBlock::Tag, 1, "var");
  planted.attributes = {{"name", "planted"}, {"data", "1"}};
  CScriptBlock jump(CScriptBlock::Tag, 2, "jump");
  jump.attributes = {{"label", "nowhere"}};
  std::map<std::string, std::vector<CScriptBlock>> records = {{"a", {planted, jump}}};
  CRecordStream record;
  record.Write(26, records);
  record.Finish();
  const std::string bytes = "BOWS" + Int32(1000) + std::string(record.Bytes());
  ASSERT_FALSE(h.engine->SaveData().LoadBytes(bytes));
  EXPECT_EQ(h.Var("planted"), "<absent>");
  EXPECT_EQ(h.engine->Caret().file, "main.iet");
  EXPECT_TRUE(h.Logged("[var] セーブデータの再生できないコマンドを無視しました。"));
  EXPECT_TRUE(h.Logged("[jump] セーブデータの再生できないコマンドを無視しました。"));
}

TEST(GameSave, AFailedSaveIsLoggedOnceAndTheGameGoesOn) {
  CEngineHarness h(
      Files{{"main.iet", "[save file=blocked/slot.dat][var name=after data=1][stop]"}});
  // A file where the save's folder would go: the save cannot be created.
  WriteFileBytes(h.SaveDir() / "blocked", "x");
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  EXPECT_EQ(h.Var("after"), "1");
  int lines = 0;
  for (const std::string& line : h.log) {
    lines +=
        line.find("blocked/slot.dat: セーブデータを書き込めませんでした。") != std::string::npos;
  }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(ReadFileBytes(h.SaveDir() / "blocked"), "x");
}

TEST(GameSave, AutomaticSavesAtClickWaitsAndOnQuit) {
  CEngineHarness h(
      Files{{"main.iet", "[autosave allow=2][var name=n data=1][@][var name=n data=2][@][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  const fs::path autosave = h.SaveDir() / CSaveData::kAutosaveFile;
  ASSERT_TRUE(fs::exists(autosave));
  h.Start();
  ASSERT_FALSE(h.Boot());
  ASSERT_FALSE(h.engine->SaveData().LoadFile(CSaveData::kAutosaveFile));
  EXPECT_EQ(h.Var("n"), "1");
  EXPECT_EQ(h.engine->State(), ClickWait);

  // Quitting while the windows are hidden leaves the hidden state first.
  h.engine->SetState(Hidden);
  h.engine->Variables().SetInt("n", 9);
  h.engine->Quit();
  h.Start();
  ASSERT_FALSE(h.Boot());
  ASSERT_FALSE(h.engine->SaveData().LoadFile(CSaveData::kAutosaveFile));
  EXPECT_EQ(h.Var("n"), "9");
  EXPECT_EQ(h.engine->State(), ClickWait);
}

TEST(GameSave, TextEffectRecordsAreWrittenByTheirExtension) {
  CSorbeth engine;  // registers the extension
  CTextTweenInfo effect;
  effect.param = 2;
  effect.entire = true;
  effect.diff = -255;
  effect.msec = 150;
  effect.delay = 40;
  effect.ease = 3;
  effect.randomDelay = true;
  effect.type = kTextTweenShow;
  effect.appearing = true;
  CRecordStream out;
  out.Write(1, CExtended<CTextTweenInfo>(effect));
  out.Write(2, CExtendedValue(std::any(std::string("no extension"))));
  out.Finish();
  const std::string bytes(out.Bytes());
  // Field 2, a value no extension handles, is an empty record: its length 4 and no keys.
  EXPECT_EQ(bytes.substr(bytes.size() - 8), Int32(4) + Int32(0));
  // Field 1: nine keys, their data in the order 5, 8, 4, 3, 7, 6, 9, 2, 1.
  const std::string nested = bytes.substr(20 + 4, bytes.size() - 20 - 4 - 8);
  ASSERT_EQ(nested.substr(0, 4), Int32(9));
  const std::string data = nested.substr(4 + 9 * 8);
  EXPECT_EQ(data, Int32(2) + std::string(1, '\1') + Int32(-255) + Int32(150) + Int32(40) +
                      Int32(3) + std::string(1, '\1') + Int32(kTextTweenShow) +
                      std::string(1, '\1'));

  CRecordStream in;
  in.Load(bytes.data(), bytes.size());
  CExtended<CTextTweenInfo> back;
  ASSERT_FALSE(in.Read(1, back));
  EXPECT_EQ(back.Get(), effect);
}

}  // namespace
}  // namespace sorbeth::test
