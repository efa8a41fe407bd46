// Games with sounds run headless: sounds play in virtual time, so a wait on a voice ends in the
// same frame on every run.
#include <gtest/gtest.h>

#include <cstdint>

#include "E2eSupport.h"

namespace sorbeth::test {
namespace {

// A stereo 16-bit WAVE file of `milliseconds` of a quiet tone.
std::string ToneWave(int milliseconds) {
  const uint32_t frames = 22050u * static_cast<uint32_t>(milliseconds) / 1000u;
  auto le = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  std::string w = "RIFF";
  le(w, 36 + frames * 4, 4);
  w += "WAVEfmt ";
  for (uint32_t v : {16u, 1u | (2u << 16), 22050u, 22050u * 4, 4u | (16u << 16)}) le(w, v, 4);
  w += "data";
  le(w, frames * 4, 4);
  for (uint32_t i = 0; i < frames; ++i) le(w, (i % 50) * 100, 4);
  return w;
}

std::vector<std::string> Frames(int n) {
  return {"-frames", std::to_string(n)};
}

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

}  // namespace
}  // namespace sorbeth::test
