/*
 * Tests the engine's boot and its persistent files through the engine harness, where Boot returns
 * false on success. Booting needs main.iet and sets the system variables; reset starts the script
 * over, keeping variables such as a counter while dropping the call stack, and fades in as a
 * transition a key can cut short. The fixture's script changes a system variable, a global one and
 * a plain one before a click wait, which writes system.dat and saveg.dat. The remaining tests
 * restart the harness on those files to see what comes back, and damage, truncate or fail the
 * writes to see what is refused.
 */
#include <gtest/gtest.h>

#include "engine/EngineHarness.h"
#include "engine/SaveData.h"
#include "support/ProcessProbes.h"

namespace sorbeth::test {
namespace {

TEST(Boot, FailsWithoutTheBootFile) {
  CEngineHarness h(Files{{"other.iet", "x"}});
  // Boot returns true on failure; the only file here is not main.iet.
  EXPECT_TRUE(h.Boot());
}

TEST(Boot, SetsTheSystemVariables) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  ASSERT_FALSE(h.Boot());
  EXPECT_EQ(h.Var("s.engineversion"), "1.40.0.1463");
  EXPECT_EQ(h.Var("s.minimumsupportversion"), "1103");
  EXPECT_EQ(h.Var("s.savedataversion"), "1000");
  EXPECT_EQ(h.Var("s.opengles2capable"), "0");
  EXPECT_EQ(h.Var("s.builddate"), "Sun Jun  3 10:30:29 2012");
  // The data and save paths follow the harness's own folders.
  EXPECT_EQ(h.Var("s.datapath"), h.GameDir().string());
  EXPECT_EQ(h.Var("s.savepath"), h.SaveDir().string());
  for (const char* name : {"s.bgmvol", "s.sevol", "s.voicevol", "s.automodewait"}) {
    EXPECT_EQ(h.Var(name), "1000") << name;
  }
  EXPECT_EQ(h.Var("s.status.automode"), "0");
  EXPECT_NE(h.Var("s.copyright"), "<absent>");
  EXPECT_EQ(h.engine->Caret().file, "main.iet");
}

TEST(Boot, ResetTwiceStartsOverEachTime) {
  // The script counts its passes and resets while the count is under 3, so it boots three times
  // and then reaches the call and stop.
  CEngineHarness h(
      Files{{"main.iet",
             "[var name=runs data=\"$runs + 1\"][if estimate=\"$runs < 3\"][reset][/if]"
             "[call label=sub]\n*sub\n[stop]"}});
  ASSERT_FALSE(h.Boot());
  // Frames run until the third pass sets runs to 3, at most 200 so a hang cannot loop forever; one
  // more frame lets that pass reach stop.
  for (int i = 0; i < 200 && h.Var("runs") != "3"; ++i) h.Frame();
  h.Frame();
  EXPECT_EQ(h.Var("runs"), "3");
  EXPECT_EQ(h.engine->State(), Stopped);
  // The calls of the two earlier passes were dropped by reset.
  EXPECT_EQ(h.engine->CallStack().size(), 1u);  // only the call made after the last boot
  EXPECT_EQ(h.messages.resets, 3);
  EXPECT_EQ(h.Var("s.engineversion"), "1.40.0.1463");
}

TEST(Boot, ResetFadesInAsATransitionCutByAClick) {
  // done is set before the reset and survives it, so the second pass skips the reset.
  CEngineHarness h(Files{{"main.iet",
                          "[if estimate=\"$done == 0\"][var name=done data=1][reset][/if]"
                          "[var name=after data=1][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  // The fade after reset lasts more than one frame; the key below cuts it short.
  EXPECT_EQ(h.engine->State(), Transition);
  h.Frame();
  EXPECT_EQ(h.engine->State(), Transition);
  h.keys.triggered.insert(13);  // Return: advance
  h.Frame();
  EXPECT_EQ(h.Var("after"), "1");
  EXPECT_EQ(h.engine->State(), Stopped);
}

class PersistentFiles : public ::testing::Test {
 protected:
  std::string SystemFile() { return ReadFileBytes(h.SaveDir() / "system.dat"); }
  // One variable of each kind: s. goes to system.dat, g. to saveg.dat, and the plain one is not
  // kept.
  CEngineHarness h{Files{{"main.iet",
                          "[var name=s.bgmvol data=500][var name=g.seen data=yes]"
                          "[var name=plain data=1]text[@][exit]"}}};
};

TEST_F(PersistentFiles, SystemVariablesSurviveARestart) {
  ASSERT_FALSE(h.Boot());
  h.Frame();  // the click wait writes the changed persistent files
  ASSERT_TRUE(std::filesystem::exists(h.SaveDir() / "system.dat"));
  ASSERT_TRUE(std::filesystem::exists(h.SaveDir() / "saveg.dat"));
  // Compared with the eight header bytes; the damaged cases below show byte 0 is part of the
  // magic, byte 3 the kind, and bytes 4 to 7 the version.
  EXPECT_EQ(SystemFile().substr(0, 8), std::string("BOWX\xe8\x03\0\0", 8));

  // A restart on the same save folder: the s. and g. values return, the plain variable does not.
  h.Start();
  ASSERT_FALSE(h.Boot());
  EXPECT_EQ(h.Var("s.bgmvol"), "500");
  EXPECT_EQ(h.Var("g.seen"), "yes");
  EXPECT_EQ(h.Var("plain"), "<absent>");
  // The read marks came back with saveg.dat: the commands before the click wait were read.
  EXPECT_EQ(h.engine->Marks()["main.iet"].count(0), 1u);
  EXPECT_EQ(h.engine->Marks()["main.iet"].count(5), 0u);
}

TEST_F(PersistentFiles, UnchangedGlobalFileIsNotRewrittenAtAClickWait) {
  // No global variable changes before the exit, so the click waits have nothing new to write.
  WriteFileBytes(h.GameDir() / "main.iet", "[@][@][exit]");
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_FALSE(std::filesystem::exists(h.SaveDir() / "saveg.dat"));
  h.keys.triggered.insert(1);
  h.Frame();
  h.keys.triggered.insert(1);
  h.Frame();
  EXPECT_EQ(h.engine->State(), Exit);  // leaving writes saveg.dat unconditionally
  EXPECT_TRUE(std::filesystem::exists(h.SaveDir() / "saveg.dat"));
}

TEST_F(PersistentFiles, DamagedSystemFilesAreRejectedAndDefaultsStay) {
  ASSERT_FALSE(h.Boot());
  h.Frame();
  const std::string good = SystemFile();
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each copy breaks one part of the header; the short case ends before the full eight-byte
  // header.
  std::string wrongKind = good, wrongMagic = good, version999 = good, version1100 = good;
  wrongKind[3] = 'G';
  wrongMagic[0] = 'C';
  version999.replace(4, 4, std::string("\xe7\x03\0\0", 4));
  version1100.replace(4, 4, std::string("\x4c\x04\0\0", 4));
  const Case cases[] = {{"kind", wrongKind},
                        {"magic", wrongMagic},
                        {"version 999", version999},
                        {"version 1100", version1100},
                        {"short", good.substr(0, 7)}};
  for (const Case& c : cases) {
    WriteFileBytes(h.SaveDir() / "system.dat", c.bytes);
    std::filesystem::remove(h.SaveDir() / "saveg.dat");
    h.Start();
    ASSERT_FALSE(h.Boot());
    // Each damaged file is refused, yet Boot still succeeds and s.bgmvol keeps its default.
    EXPECT_EQ(h.Var("s.bgmvol"), "1000") << c.name;
  }
  // Version 1099 is accepted, so versions are accepted up to 1099 and refused from 1100 on.
  std::string version1099 = good;
  version1099.replace(4, 4, std::string("\x4b\x04\0\0", 4));
  WriteFileBytes(h.SaveDir() / "system.dat", version1099);
  h.Start();
  ASSERT_FALSE(h.Boot());
  EXPECT_EQ(h.Var("s.bgmvol"), "500");
}

TEST_F(PersistentFiles, ATruncatedSystemFileIsRefusedWholeAndTheGameStarts) {
  ASSERT_FALSE(h.Boot());
  CRecordStream record;
  // Writes a system file with two variables straight through the save data, without the script.
  record.Write(1, std::map<std::string, std::string>{{"s.a", "1"}, {"s.b", "2"}});
  h.engine->SaveData().WriteFile("system.dat", record, CSaveData::kKindSystem);
  const std::string full = SystemFile();
  // Cut inside the value of s.b, before the 12-byte checksum that ends the file: nothing of the
  // file is read, and the variables keep what they held.
  constexpr size_t kChecksumSize = 12;
  WriteFileBytes(h.SaveDir() / "system.dat", full.substr(0, full.size() - kChecksumSize - 1));
  h.Start();
  // Set before Boot, so that an unchanged value shows nothing of the cut file was read.
  h.engine->Variables().SetString("s.a", "before");
  h.engine->Variables().SetString("s.b", "before");
  ASSERT_FALSE(h.Boot());
  EXPECT_EQ(h.Var("s.a"), "before");
  EXPECT_EQ(h.Var("s.b"), "before");
  // Every shorter cut, down to an empty file, must still let the game boot.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    WriteFileBytes(h.SaveDir() / "system.dat", full.substr(0, cut));
    h.Start();
    EXPECT_FALSE(h.Boot()) << cut;
  }
}

TEST_F(PersistentFiles, AFailedWriteKeepsTheOldFile) {
  ASSERT_FALSE(h.Boot());
  h.Frame();
  const std::string old = SystemFile();
  {
    // Files may not grow beyond a few bytes: the write fails part way.
    CFileSizeLimit limit(4);
    h.engine->Variables().SetInt("s.bgmvol", 7);
    h.engine->WritePersistent(false);
  }
  // The failed write leaves the previous system.dat as it was, and no file with ".tmp-" in its
  // name is left in the save folder.
  EXPECT_EQ(SystemFile(), old);
  for (const auto& entry : std::filesystem::directory_iterator(h.SaveDir())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace sorbeth::test
