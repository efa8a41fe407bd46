// Games with sounds run headless: sounds play in virtual time, so a wait on a voice ends in the
// same frame on every run.
#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "sound/SoundFixtures.h"

namespace sorbeth::test {
namespace {

TEST(Sound, SyncseHoldsTheAutoModeWaitUntilTheVoiceEnds) {
  // The voice starts in frame 1 (1016 ms) and lasts one second; the auto-mode delay is 100 ms.
  const std::string script =
      "[var name=s.automodewait data=100][automode allow=1 syncse=v][exec command=automode]"
      "[voice id=v file=line]Hello.[/voice][@][var name=done data=1][stop]";
  CE2eGame game({{"main.iet", script}, {"line.wav", ToneWave(1000)}});
  EXPECT_EQ(game.Run(Frames(60)).Var("done"), "<absent>");
  GameRun run = game.Run(Frames(64));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("done"), "1");

  // Without the synchronisation the delay alone ends the wait.
  CE2eGame plain({{"main.iet",
                   "[var name=s.automodewait data=100][automode allow=1]"
                   "[exec command=automode][voice id=v file=line]Hello.[@]"
                   "[var name=done data=1][stop]"},
                  {"line.wav", ToneWave(1000)}});
  EXPECT_EQ(plain.Run(Frames(12)).Var("done"), "1");
}

TEST(Sound, AMissingSoundIsLoggedAndTheGameGoesOn) {
  CE2eGame game({{"main.iet", "[splay file=bgm01][seplay id=s file=se][var name=done data=1]"},
                 {"se.WAV", ToneWave(100)}});
  const std::filesystem::path log = game.Folder() / "log.txt";
  GameRun run = game.Run({"-log", log.string()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("done"), "1");
  const std::string text = ReadFileBytes(log);
  EXPECT_NE(
      text.find("[splay file=\"bgm01\"] 指定されたファイルは見つからないか、非対応形式です。"),
      std::string::npos)
      << text;
  // se finds se.WAV by the last of the extensions tried.
  EXPECT_EQ(text.find("[seplay file="), std::string::npos) << text;
}

// Damaged Ogg Vorbis files that crashed the decoder (or made it lose memory): each is played as an
// effect, once and looping, and as music, and the scenario goes on to its next command.
TEST(Sound, DamagedOggFilesNeverStopTheGame) {
  std::map<std::string, std::string> files;
  std::string script;
  int n = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(SourceDir() / "fuzz" / "crashes" / "sound")) {
    const std::string name = "bad" + std::to_string(n) + ".ogg";
    files[name] = ReadFileBytes(entry.path());
    script += "[seplay id=a file=" + name + "][seplay id=b file=" + name + " loop=1][splay file=" +
              name + "][wait time=50][var name=after" + std::to_string(n) + " data=1]";
    ++n;
  }
  ASSERT_GE(n, 6);
  files["main.iet"] = script + "[sestop id=b][sstop][var name=done data=1]";
  CE2eGame game(files);
  GameRun run = game.Run(Frames(10 * n + 20));
  EXPECT_EQ(run.status, 0) << run.output;
  for (int i = 0; i < n; ++i) EXPECT_EQ(run.Var("after" + std::to_string(i)), "1") << i;
  EXPECT_EQ(run.Var("done"), "1");
}

}  // namespace
}  // namespace sorbeth::test
