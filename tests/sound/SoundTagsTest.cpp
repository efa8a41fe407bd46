// The sound tags in an engine that plays through the silent player on the test's clock, so that
// a sound lasts exactly its length in frames of the harness.
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "engine/EngineHarness.h"
#include "platform/headless/HeadlessSound.h"
#include "tags/sound/SoundModule.h"

namespace sorbeth::test {
namespace {

class CSoundHarness : public CEngineHarness {
 public:
  // An engine on a game whose main.iet is `script`, with the sounds below.
  explicit CSoundHarness(const std::string& script)
      : CEngineHarness(Files{
            {"main.iet", script}, {"bgm.wav", ToneWave(3000)}, {"short.wav", ToneWave(200)}}) {
    auto module = std::make_unique<CSoundModule>(std::make_shared<CHeadlessSoundFactory>(clock));
    sound = module.get();
    engine->AddModule(std::move(module));
    EXPECT_FALSE(Boot());
  }
  // Frames of 16 ms, with the players' clock at the frame's time.
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      clock->now = now + 16;
      Frame();
    }
  }
  CSoundState& State() { return sound->State(); }
  ISoundPlayer* MusicPlayer() { return State().Music().Player(State().CurrentMusic()); }
  ISoundPlayer* EffectPlayer(const std::string& id) {
    return State().Effects().Player(State().EffectKey(id));
  }

  std::shared_ptr<CManualClock> clock = std::make_shared<CManualClock>();
  CSoundModule* sound = nullptr;
};

TEST(SoundTags, SfadeDuringSfadeoutKeepsTheMusicAtTheNewGain) {
  CSoundHarness h(
      "[splay file=bgm][sfadeout time=1000][wait time=300]"
      "[sfade time=200 gain=700][stop]");
  h.Tick(3);
  ASSERT_NE(h.State().CurrentMusic(), 0);
  EXPECT_LT(h.MusicPlayer()->GetVolume(), 1000);  // fading out
  h.Tick(80);
  ASSERT_NE(h.State().CurrentMusic(), 0);
  EXPECT_TRUE(h.State().IsMusicPlaying());
  EXPECT_EQ(h.MusicPlayer()->GetVolume(), 700);

  // Without the sfade, the fade-out ends the music.
  CSoundHarness plain("[splay file=bgm][sfadeout time=1000][stop]");
  plain.Tick(30);
  EXPECT_TRUE(plain.State().IsMusicPlaying());
  plain.Tick(40);
  EXPECT_EQ(plain.State().CurrentMusic(), 0);
  EXPECT_EQ(plain.State().Music().Count(), 0u);
}

TEST(SoundTags, SfadeWithoutGainFadesToSilenceAndSstopStopsAtOnce) {
  CSoundHarness h("[splay file=bgm gain=800 loop=0][sfade time=100][stop]");
  h.Tick(12);
  EXPECT_EQ(h.MusicPlayer()->GetVolume(), 0);
  EXPECT_TRUE(h.State().IsMusicPlaying());
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 1, "sstop"), false);
  EXPECT_FALSE(h.State().IsMusicPlaying());
  EXPECT_FALSE(h.sound->Remembered().musicRecorded);
}

TEST(SoundTags, ANonLoopingEffectIsForgottenAfterItEnds) {
  CSoundHarness h(
      "[seplay id=se1 file=short][wait time=500]"
      "[sestop id=se1 time=300][var name=done data=1][stop]");
  h.Tick(2);
  EXPECT_TRUE(h.State().IsEffectPlaying("se1"));
  EXPECT_TRUE(h.sound->IsChannelPlaying("se1"));
  // 200 ms of sound: gone from the channel map in the frame after it ended.
  h.Tick(12);
  EXPECT_EQ(h.State().EffectKey("se1"), 0);
  EXPECT_EQ(h.State().Effects().Count(), 0u);
  // The later sestop finds nothing to fade.
  h.Tick(30);
  EXPECT_EQ(h.Var("done"), "1");
  EXPECT_FALSE(h.State().IsEffectFading("se1"));
  EXPECT_TRUE(h.sound->Remembered().effects.empty());
}

TEST(SoundTags, AGainVariableChangeAppliesOnTheNextFrameUnlessAFadeRuns) {
  CSoundHarness h(
      "[seplay id=se1 file=bgm loop=1]"
      "[seplay id=se2 file=bgm loop=1 time=500][stop]");
  h.Tick();
  ASSERT_EQ(h.EffectPlayer("se1")->GetVolume(), 1000);
  h.engine->Variables().SetInt("s.segain.se1", 400);
  h.engine->Variables().SetInt("s.segain.se2", 800);
  h.Tick();
  EXPECT_EQ(h.EffectPlayer("se1")->GetVolume(), 400);
  EXPECT_EQ(h.State().Effects().GetVolume(h.State().EffectKey("se1")), 400);
  // se2 fades in to the gain it had when it started (1000), past the variable's 800, and takes
  // the variable in the frame its fade ends.
  h.Tick(30);
  EXPECT_GT(h.EffectPlayer("se2")->GetVolume(), 800);
  EXPECT_TRUE(h.State().IsEffectFading("se2"));
  h.Tick(2);
  EXPECT_FALSE(h.State().IsEffectFading("se2"));
  EXPECT_EQ(h.EffectPlayer("se2")->GetVolume(), 800);

  // The master volumes apply to every channel on the next frame.
  h.engine->Variables().SetInt("s.sevol", 500);
  h.Tick();
  EXPECT_EQ(h.EffectPlayer("se1")->GetVolume(), 200);
  EXPECT_EQ(h.State().Effects().GetVolume(h.State().EffectKey("se1")), 400);
}

TEST(SoundTags, EffectsStartAtTheirGainVariableAndTheEmptyIdIsOneSharedChannel) {
  CSoundHarness h(
      "[var name=s.segain.se1 data=250][seplay id=se1 file=bgm]"
      "[voice file=bgm][voice file=short][stop]");
  h.Tick();
  EXPECT_EQ(h.EffectPlayer("se1")->GetVolume(), 250);
  // The second voice without id replaced the first.
  EXPECT_EQ(h.State().EffectChannels().size(), 2u);
  EXPECT_EQ(h.State().EffectKey(""), 3);
}

TEST(SoundTags, TheVarSoundInfoSeesTheMusicAndEveryEffectChannel) {
  CSoundHarness h(
      "[splay file=bgm][var name=s.segain.se1 data=250][seplay id=se1 file=bgm]"
      "[seplay id=se2 file=short][stop]");
  h.Tick();
  h.engine->Execute(
      CScriptBlock(CScriptBlock::Tag, 1, "var", {{"name", "r"}, {"system", "get_sound_info"}}),
      false);
  EXPECT_EQ(h.Var("r.playing"), "1");
  EXPECT_EQ(h.Var("r.size"), "2");
  EXPECT_EQ(h.Var("r.0.id"), "se1");
  EXPECT_EQ(h.Var("r.0.playing"), "1");
  EXPECT_EQ(h.Var("r.0.gain"), "250");
  EXPECT_EQ(h.Var("r.1.id"), "se2");
}

TEST(SoundTags, AMissingFileLogsTheScenarioMessageAndTheScenarioGoesOn) {
  CSoundHarness h(
      "[splay file=nosuch][seplay id=a file=\"x.wav\"]"
      "[voice file=nosuch2][var name=done data=1][stop]");
  h.Tick();
  EXPECT_EQ(h.Var("done"), "1");
  EXPECT_TRUE(
      h.Logged("main.iet(1): [splay file=\"nosuch\"] "
               "指定されたファイルは見つからないか、非対応形式です。"));
  EXPECT_TRUE(h.Logged("[seplay file=\"x.wav\"]"));
  EXPECT_TRUE(h.Logged("[voice file=\"nosuch2\"]"));
  EXPECT_FALSE(h.sound->Remembered().musicRecorded);
}

TEST(SoundTags, AutoModeWaitsForTheSyncedEffectToEnd) {
  CSoundHarness h(
      "[automode allow=1 syncse=voice1][exec command=automode]"
      "[var name=s.automodewait data=100]"
      "[voice id=voice1 file=bgm]text[@][var name=done data=1][stop]");
  h.Tick(2);
  ASSERT_TRUE(h.engine->AutoMode());
  // The delay is 100 ms, but the 3 s voice holds the wait.
  h.Tick(150);
  EXPECT_EQ(h.Var("done"), "<absent>");
  EXPECT_TRUE(h.sound->IsChannelPlaying("voice1"));
  h.Tick(45);
  EXPECT_EQ(h.Var("done"), "1");
}

TEST(SoundTags, SkippableVoicesAreNotPlayedWhileSkippingButStayInThePage) {
  CSoundHarness h("[voice id=v file=short skippable=1]line[/voice][stop]");
  h.engine->SetControlSkip(true, true);
  h.Tick();
  EXPECT_EQ(h.State().EffectKey("v"), 0);
  const auto& page = h.engine->SaveData().PageRecords()[""];
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0].name, "voice");
  EXPECT_EQ(page[2].name, "/voice");
  // The backlog plays a voice again by replaying its element, which records nothing new.
  h.engine->SetControlSkip(false, true);
  h.engine->Execute(page[0], true);
  EXPECT_TRUE(h.State().IsEffectPlaying("v"));
  EXPECT_EQ(h.engine->SaveData().PageRecords()[""].size(), 3u);
}

TEST(SoundTags, WhatASaveReplaysRoundTripsAndBringsTheSoundsBack) {
  CSoundHarness h(
      "[splay file=bgm gain=900][sfade gain=600]"
      "[seplay id=rain file=bgm loop=1][seplay id=once file=short]"
      "[seplay id=gone file=bgm loop=1][sestop id=gone]"
      "[seplay id=replaced file=bgm loop=1][seplay id=replaced file=short]"
      "[stop]");
  h.Tick();
  CSoundModule::CRemembered& r = h.sound->Remembered();
  ASSERT_TRUE(r.musicRecorded);
  EXPECT_EQ(r.musicCommand.name, "splay");
  EXPECT_EQ(r.musicCommand.Get("gain"), "600");
  ASSERT_EQ(r.effects.size(), 1u);
  EXPECT_EQ(r.effects.count("rain"), 1u);

  CRecordStream out;
  h.sound->Save(out, CGameSaveOptions());
  out.Finish();
  // A fresh boot forgets everything; loading the record and replaying brings music and rain.
  ASSERT_FALSE(h.Boot());
  EXPECT_FALSE(h.State().IsMusicPlaying());
  EXPECT_FALSE(h.sound->Remembered().musicRecorded);
  CRecordStream in;
  in.Load(out.Bytes().data(), out.Bytes().size());
  h.sound->Load(in);
  h.sound->ReplayRemembered();
  EXPECT_TRUE(h.State().IsMusicPlaying());
  EXPECT_EQ(h.MusicPlayer()->GetVolume(), 600);
  EXPECT_TRUE(h.State().IsEffectPlaying("rain"));
  EXPECT_FALSE(h.State().IsEffectPlaying("replaced"));
  EXPECT_EQ(h.sound->Remembered().effects.size(), 1u);
}

TEST(SoundTags, ACrossfadeEndsWithOnlyTheNewTrack) {
  CSoundHarness h("[splay file=bgm][sxfade file=bgm time=300 gain=500][stop]");
  h.Tick(2);
  const int first = h.State().PreviousMusic();
  ASSERT_NE(first, 0);
  EXPECT_NE(h.State().CurrentMusic(), first);
  h.Tick(25);
  EXPECT_EQ(h.State().PreviousMusic(), 0);
  EXPECT_EQ(h.State().Music().Count(), 1u);
  EXPECT_EQ(h.MusicPlayer()->GetVolume(), 500);
  EXPECT_EQ(h.sound->Remembered().musicCommand.name, "sxfade");
}

}  // namespace
}  // namespace sorbeth::test
