// Finding a sound by name, the volume rule, the silent player's time keeping and the channel
// manager.
#include <gtest/gtest.h>

#include <cmath>

#include "SoundFixtures.h"
#include "file/MemoryFile.h"
#include "platform/SoundFormat.h"
#include "platform/headless/HeadlessSound.h"
#include "sound/SoundLoaders.h"
#include "sound/SoundManager.h"
#include "sound/SoundState.h"

namespace sorbeth::test {
namespace {

// Loaders over memory files; `opened` lists every name the loaders opened, in order.
struct MemoryGame {
  explicit MemoryGame(CMemoryFile::Files files)
      : files(std::make_shared<CMemoryFile::Files>(std::move(files))) {
    loaders = CSoundLoaders::CreateStandard([this] {
      auto file = std::make_unique<CMemoryFile>(this->files);
      return std::unique_ptr<CFile>(std::move(file));
    });
  }
  std::shared_ptr<CMemoryFile::Files> files;
  std::shared_ptr<CSoundLoaders> loaders;
};

std::string Tone(int frames, int16_t value = 100, int rate = 22050) {
  return MakeWave16(Stereo(frames, value, value), 2, rate);
}

TEST(SoundLoaders, ANameWithoutExtensionTriesOggThenOGGThenWavThenWAV) {
  // Each case: the files there, and the one expected to be taken (by its length in frames).
  struct Case {
    CMemoryFile::Files files;
    int frames;
  };
  const std::string vorbisBytes = SharedTestData().empty()
                                      ? std::string()
                                      : ReadFileBytes(SharedTestData() / "sound/ogg/bell.oga");
  std::vector<Case> cases = {
      {{{"bgm01.WAV", Tone(4)}}, 4},
      {{{"bgm01.wav", Tone(3)}, {"bgm01.WAV", Tone(4)}}, 3},
      // A file that does not decode is passed over.
      {{{"bgm01.ogg", "not a sound"}, {"bgm01.wav", Tone(3)}}, 3},
      // The name as given comes first; its extension's loader tries it first.
      {{{"bgm01", Tone(7)}, {"bgm01.wav", Tone(3)}}, 7},
  };
  if (!vorbisBytes.empty()) {
    cases.push_back({{{"bgm01.OGG", vorbisBytes}, {"bgm01.wav", Tone(3)}}, 6151});
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    MemoryGame game(cases[i].files);
    std::shared_ptr<ISound> sound;
    ASSERT_FALSE(game.loaders->LoadByName(sound, "bgm01"));
    EXPECT_EQ(sound->GetTotalBytes() / 4, cases[i].frames);
  }
  // A Vorbis file named .wav still decodes when it is named in full: every loader tries a file
  // that opens under the name given.
  if (!vorbisBytes.empty()) {
    MemoryGame misnamed({{"bgm01.wav", vorbisBytes}});
    std::shared_ptr<ISound> sound;
    ASSERT_FALSE(misnamed.loaders->LoadByName(sound, "bgm01.wav"));
    EXPECT_EQ(sound->GetTotalBytes() / 4, 6151);
  }
  // No extension finds bgm01.mp3; named in full, the WAVE loader decodes it.
  MemoryGame empty({{"bgm01.mp3", Tone(3)}});
  std::shared_ptr<ISound> sound;
  EXPECT_TRUE(empty.loaders->LoadByName(sound, "bgm01"));
  EXPECT_FALSE(empty.loaders->LoadByName(sound, "bgm01.mp3"));
}

TEST(SoundVolume, VolumeToAttenuationInHundredthsOfADecibel) {
  const std::pair<int, int> cases[] = {{1000, 0},    {5000, 0},  {990, -8},   {500, -602},
                                       {100, -2000}, {1, -6000}, {0, -10000}, {-5, -10000},
                                       {250, -1204}, {707, -301}};
  for (const auto& [volume, attenuation] : cases) {
    EXPECT_EQ(VolumeToAttenuation(volume), attenuation) << volume;
  }
  EXPECT_EQ(AttenuationToGain(0), 1.0f);
  EXPECT_EQ(AttenuationToGain(-10000), 0.0f);
  EXPECT_NEAR(AttenuationToGain(-602), 0.50003f, 1e-5);
}

class HeadlessPlayerTest : public ::testing::Test {
 protected:
  std::shared_ptr<ISound> Load(const std::string& name, const std::string& bytes) {
    game_.files->emplace(name, bytes);
    std::shared_ptr<ISound> sound;
    EXPECT_FALSE(game_.loaders->LoadByName(sound, name));
    return sound;
  }
  std::shared_ptr<CManualClock> clock_ = std::make_shared<CManualClock>();
  MemoryGame game_{{}};
};

TEST_F(HeadlessPlayerTest, APlayedOnceSoundPlaysExactlyItsLengthOnTheClock) {
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole" : "streaming");
    CHeadlessSound player(clock_);
    // One second at 22050 Hz.
    ASSERT_FALSE(player.Prepare(Load(whole ? "a.wav" : "b.wav", Tone(22050)), whole));
    ASSERT_FALSE(player.Play(false));
    clock_->now += 999;
    player.Update();
    EXPECT_TRUE(player.IsPlaying());
    clock_->now += 1;
    EXPECT_FALSE(player.IsPlaying());
    // Played again, it starts over; looping, it never ends.
    ASSERT_FALSE(player.Play(true));
    clock_->now += 60000;
    player.Update();
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
  }
}

TEST_F(HeadlessPlayerTest, AStreamedIntroAndLoopPartPlayTheirSumOnce) {
  game_.files->emplace("v_b.wav", Tone(11025));
  CHeadlessSound player(clock_);
  ASSERT_FALSE(player.Prepare(Load("v_a.wav", Tone(22050)), false));
  ASSERT_FALSE(player.Play(false));
  clock_->now += 1499;
  player.Update();
  EXPECT_TRUE(player.IsPlaying());
  clock_->now += 1;
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(HeadlessPlayerTest, AnEmptyLoopingSoundDoesNotHangTheFrame) {
  CHeadlessSound player(clock_);
  ASSERT_FALSE(player.Prepare(Load("e.wav", Tone(0)), false));
  ASSERT_FALSE(player.Play(true));
  clock_->now += 100;
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(player.Prepare(nullptr, true));
  EXPECT_TRUE(player.Play(false));
}

TEST(SoundManager, ChannelsVolumesAndMasterVolume) {
  MemoryGame game({{"a.wav", Tone(22050)}, {"b.wav", Tone(2205)}});
  auto clock = std::make_shared<CManualClock>();
  CSoundManager manager(game.loaders, std::make_shared<CHeadlessSoundFactory>(clock));
  EXPECT_EQ(manager.Play("missing", true, false, 1000), 0);
  const int a = manager.Play("a", true, false, 800);
  const int b = manager.Play("b.wav", true, false, 1000);
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  EXPECT_EQ(manager.Player(a)->GetVolume(), 800);
  manager.SetMasterVolume(500);
  EXPECT_EQ(manager.GetVolume(a), 800);
  EXPECT_EQ(manager.Player(a)->GetVolume(), 400);
  manager.SetVolume(b, 300);
  EXPECT_EQ(manager.Player(b)->GetVolume(), 150);
  // Huge volumes from a script neither overflow nor leave the player's range.
  manager.SetMasterVolume(2000000000);
  manager.SetVolume(b, 2000000000);
  EXPECT_EQ(manager.Player(b)->GetVolume(), 1000);
  manager.SetMasterVolume(1000);
  manager.SetVolume(b, 300);

  // b (0.1 s) ends; the next Play drops it, and keys are never given out again.
  clock->now += 100;
  EXPECT_FALSE(manager.IsPlaying(b));
  EXPECT_EQ(manager.GetVolume(b), 300);
  EXPECT_EQ(manager.Play("b", true, false, 1000), 3);
  EXPECT_EQ(manager.GetVolume(b), -1);
  manager.Remove(a);
  EXPECT_FALSE(manager.IsPlaying(a));
  EXPECT_EQ(manager.Count(), 1u);
}

}  // namespace
}  // namespace sorbeth::test
