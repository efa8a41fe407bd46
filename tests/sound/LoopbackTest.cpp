// The OpenAL player, heard through OpenAL's loopback device: the samples it renders are measured.
#include <gtest/gtest.h>

#include <cmath>

#include "SoundFixtures.h"
#include "anim/TweenRegistry.h"
#include "file/MemoryFile.h"
#include "platform/SoundFormat.h"
#include "platform/openal/AlSound.h"
#include "sound/SoundLoaders.h"
#include "sound/SoundState.h"

namespace sorbeth::test {
namespace {

constexpr int kRate = 44100;

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    factory_ = CAlSoundFactory::CreateLoopback(kRate);
    if (!factory_) GTEST_SKIP() << "OpenAL's loopback device is not available";
    files_ = std::make_shared<CMemoryFile::Files>();
    loaders_ = CSoundLoaders::CreateStandard(
        [this] { return std::unique_ptr<CFile>(new CMemoryFile(files_)); });
  }
  void TearDown() override { ReleaseTweens(); }

  std::shared_ptr<ISound> Load(const std::string& name) {
    std::shared_ptr<ISound> sound;
    EXPECT_FALSE(loaders_->LoadByName(sound, name));
    return sound;
  }
  // Renders `frames` stereo frames.
  std::vector<float> Render(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    EXPECT_FALSE(factory_->RenderLoopback(out.data(), frames));
    return out;
  }
  // The mean level of one channel over the second half of `out`.
  static double Level(const std::vector<float>& out, int channel) {
    const size_t frames = out.size() / 2;
    double sum = 0;
    for (size_t i = frames / 2; i < frames; ++i) sum += std::fabs(out[i * 2 + channel]);
    return sum / static_cast<double>(frames - frames / 2);
  }

  std::shared_ptr<CAlSoundFactory> factory_;
  std::shared_ptr<CMemoryFile::Files> files_;
  std::shared_ptr<CSoundLoaders> loaders_;
};

TEST_F(LoopbackTest, FullVolumeIsUnityAndVolume500IsTheRulesAttenuation) {
  (*files_)["stereo.wav"] = MakeWave16(Stereo(kRate, 10000, -20000), 2, kRate);
  (*files_)["mono.wav"] = MakeWave16(std::vector<int16_t>(kRate, 12000), 1, kRate);
  struct Case {
    const char* file;
    int volume;
    double left, right;
  };
  const double half = AttenuationToGain(VolumeToAttenuation(500));
  const Case cases[] = {
      {"stereo.wav", 1000, 10000 / 32768.0, -20000 / 32768.0},
      {"stereo.wav", 500, 10000 / 32768.0 * half, -20000 / 32768.0 * half},
      // A mono sound is as loud on each side as its samples say.
      {"mono.wav", 1000, 12000 / 32768.0, 12000 / 32768.0},
      {"stereo.wav", 0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.volume));
    std::unique_ptr<ISoundPlayer> player = factory_->Create();
    ASSERT_FALSE(player->Prepare(Load(c.file), true));
    player->SetVolume(c.volume);
    ASSERT_FALSE(player->Play(true));
    Render(1024);  // past any ramp of the mixer
    const std::vector<float> out = Render(2048);
    for (size_t i = 0; i < out.size(); i += 2) {
      ASSERT_NEAR(out[i], c.left, 2e-5) << "frame " << i / 2;
      ASSERT_NEAR(out[i + 1], c.right, 2e-5) << "frame " << i / 2;
    }
    EXPECT_TRUE(player->IsPlaying());
  }
  EXPECT_NEAR(half, 0.50003, 1e-5);
}

TEST_F(LoopbackTest, APlayedOnceEffectEndsAndIsNoLongerPlaying) {
  (*files_)["short.wav"] = MakeWave16(Stereo(441, 5000, 5000), 2, kRate);
  std::unique_ptr<ISoundPlayer> player = factory_->Create();
  ASSERT_FALSE(player->Prepare(Load("short.wav"), true));
  ASSERT_FALSE(player->Play(false));
  EXPECT_TRUE(player->IsPlaying());
  const std::vector<float> out = Render(2048);
  EXPECT_NEAR(out[200], 5000 / 32768.0, 2e-5);
  EXPECT_EQ(out[2 * 1000], 0.0f);
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(LoopbackTest, AnIntroIsFollowedByItsLoopWithoutAGap) {
  // Every frame carries its own value, so that a lost or repeated frame shows.
  std::vector<int16_t> intro, loop;
  for (int i = 0; i < 1000; ++i) intro.insert(intro.end(), {int16_t(i + 1), int16_t(-i - 1)});
  for (int i = 0; i < 700; ++i) loop.insert(loop.end(), {int16_t(5000 + i), int16_t(-5000 - i)});
  (*files_)["theme_a.wav"] = MakeWave16(intro, 2, kRate);
  (*files_)["theme_b.wav"] = MakeWave16(loop, 2, kRate);

  std::unique_ptr<ISoundPlayer> player = factory_->Create();
  // A short ring (two buffers of 20 ms), refilled between renders as the frame loop does.
  ASSERT_FALSE(player->PrepareBuffered(Load("theme_a"), false, 20));
  ASSERT_FALSE(player->Play(true));
  std::vector<int> heard;
  for (int step = 0; step < 24; ++step) {
    const std::vector<float> out = Render(256);
    for (size_t i = 0; i < out.size(); i += 2) {
      heard.push_back(static_cast<int>(std::lround(out[i] * 32768.0)));
      ASSERT_EQ(std::lround(out[i + 1] * 32768.0), -heard.back());
    }
    player->Update();
  }
  size_t start = 0;
  while (start < heard.size() && heard[start] == 0) ++start;
  ASSERT_LT(start, 256u);
  std::vector<int> expected;
  for (int i = 0; i < 1000; ++i) expected.push_back(i + 1);
  while (expected.size() < heard.size() - start) {
    for (int i = 0; i < 700; ++i) expected.push_back(5000 + i);
  }
  expected.resize(heard.size() - start);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin() + start))
      << "the intro and its loop do not follow each other sample for sample";
}

TEST_F(LoopbackTest, TheTwoChannelsOfACrossfadeCross) {
  // The old music is heard on the left only, the new one on the right only.
  (*files_)["old.wav"] = MakeWave16(Stereo(kRate, 8000, 0), 2, kRate);
  (*files_)["new.wav"] = MakeWave16(Stereo(kRate, 0, 8000), 2, kRate);
  std::shared_ptr<ISoundPlayerFactory> players = factory_;
  CSoundState state(loaders_, players);
  uint32_t now = 1000;
  ASSERT_FALSE(state.PlayMusic("old", 0, 1000, true));
  Render(2205);
  ASSERT_FALSE(state.CrossfadeMusic("new", 1000, 1000, true));
  std::vector<double> left, right;
  for (int step = 0; step < 26; ++step) {
    UpdateTweens(now);
    state.Update();
    const std::vector<float> out = Render(2205);  // 50 ms
    left.push_back(Level(out, 0));
    right.push_back(Level(out, 1));
    now += 50;
  }
  const double full = 8000 / 32768.0;
  EXPECT_NEAR(left.front(), full, 1e-3);
  EXPECT_LT(right.front(), 0.01 * full);
  for (size_t i = 1; i < left.size(); ++i) {
    EXPECT_LE(left[i], left[i - 1] + 1e-6) << i;
    EXPECT_GE(right[i], right[i - 1] - 1e-6) << i;
  }
  // They cross in the middle of the fade: the out-fade falls faster than linear at its start
  // (easeout), so the crossing comes before half-time.
  size_t crossing = 0;
  while (crossing < left.size() && left[crossing] > right[crossing]) ++crossing;
  EXPECT_GT(crossing, 2u);
  EXPECT_LT(crossing, 12u);
  EXPECT_NEAR(right.back(), full, 1e-3);
  EXPECT_LT(left.back(), 1e-4);
  EXPECT_EQ(state.PreviousMusic(), 0);  // the old track was removed at the end of its fade
}

}  // namespace
}  // namespace sorbeth::test

namespace sorbeth::test {
namespace {

TEST(AlSoundDevice, TheDefaultDeviceMakesPlayersThatPlay) {
  // The tests run with OpenAL's null output (ALSOFT_DRIVERS=null): a device that mixes in time.
  auto files = std::make_shared<CMemoryFile::Files>(
      CMemoryFile::Files{{"a.wav", MakeWave16(Stereo(4410, 100, 100), 2, 44100)}});
  auto loaders = CSoundLoaders::CreateStandard(
      [files] { return std::unique_ptr<CFile>(new CMemoryFile(files)); });
  CAlSoundFactory factory(SharedClock());
  std::unique_ptr<ISoundPlayer> player = factory.Create();
  std::shared_ptr<ISound> sound;
  ASSERT_FALSE(loaders->LoadByName(sound, "a"));
  ASSERT_FALSE(player->Prepare(sound, false));
  ASSERT_FALSE(player->Play(true));
  EXPECT_TRUE(player->IsPlaying());
  player->Update();
  if (!factory.HasDevice()) GTEST_SKIP() << "no sound device here: the player was a silent one";
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
}  // namespace sorbeth::test
