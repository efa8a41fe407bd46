// The full-window movie player: which picture shows when, with the sound as the clock, and when the
// movie ends. A scripted decoder stands in for FFmpeg and a scripted player for the sound output.
#include <gtest/gtest.h>

#include "file/MemoryFile.h"
#include "graphics/Surface.h"
#include "video/MoviePlayer.h"

namespace sorbeth::test {
namespace {

// Pictures every 40 ms for `pictures` pictures; a converted picture is filled with the index of
// the picture in its blue byte.
class CScriptedDecoder : public IMovieDecoder {
 public:
  CScriptedDecoder(int pictures, bool sound, int* conversions)
      : pictures_(pictures), conversions_(conversions) {
    info_.width = 8;
    info_.height = 6;
    info_.frameRate = 25;
    info_.durationMs = int64_t{pictures} * 40;
    info_.hasSound = sound;
    info_.soundRate = 1000;
    info_.soundChannels = 1;
  }
  bool Open(std::unique_ptr<IByteSource> source, std::string& error) override {
    if (!source || source->Size() <= 0) {
      error = "empty";
      return true;
    }
    return false;
  }
  const CMovieInfo& Info() const override { return info_; }
  bool DecodePicture(int64_t& time, int64_t& duration) override {
    if (next_ >= pictures_) return true;
    current_ = next_++;
    time = int64_t{current_} * 40;
    duration = 40;
    return false;
  }
  bool ConvertPicture(uint8_t* pixels, int pitch, int width, int height) override {
    ++*conversions_;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels[y * pitch + 4 * x] = uint8_t(current_);
    }
    return false;
  }
  int ReadSound(void*, int) override { return 0; }
  void DiscardSound() override { discarded_ = true; }

  bool discarded_ = false;

 private:
  CMovieInfo info_;
  int pictures_;
  int* conversions_;
  int next_ = 0;
  int current_ = -1;
};

// The sound output as the test sets it: the frames heard so far, -1 once the sound is over.
struct CSoundScript {
  int64_t played = 0;
  int players = 0;
};

class CScriptedPlayer : public ISoundPlayer {
 public:
  explicit CScriptedPlayer(CSoundScript* script) : script_(script) {}
  void Release() override {}
  void Update() override {}
  bool Play(bool) override { return false; }
  void Stop() override {}
  bool IsPlaying() override { return script_->played >= 0; }
  int64_t GetPlayedFrames() override { return script_->played; }
  int GetVolume() const override { return 1000; }
  void SetVolume(int) override {}
  bool PrepareBuffered(std::shared_ptr<ISoundStream> sound, bool, int) override {
    return sound == nullptr;
  }

 private:
  CSoundScript* script_;
};

class CScriptedPlayers : public ISoundPlayerFactory {
 public:
  explicit CScriptedPlayers(CSoundScript* script) : script_(script) {}
  std::unique_ptr<ISoundPlayer> Create() override {
    ++script_->players;
    return std::make_unique<CScriptedPlayer>(script_);
  }

 private:
  CSoundScript* script_;
};

struct Fixture {
  int conversions = 0;
  CSoundScript sound;
  CScriptedDecoder* decoder = nullptr;
  std::shared_ptr<CSurface> picture = std::make_shared<CSurface>();
  std::unique_ptr<CMoviePlayer> player;

  Fixture(int pictures, bool withSound) {
    player = std::make_unique<CMoviePlayer>(
        [this, pictures, withSound](std::string&) {
          auto d = std::make_unique<CScriptedDecoder>(pictures, withSound, &conversions);
          decoder = d.get();
          return d;
        },
        std::make_shared<CScriptedPlayers>(&sound));
  }
  bool Play(uint32_t now, CMovieArea area = {16, 12, false}) {
    std::string error;
    return player->Play(CMemoryFile::OpenBytes("m", "movie bytes"), now, picture, area, error);
  }
  int Shown() const { return picture->GetLine(0)[0]; }
};

TEST(MoviePlayer, WithoutSoundTheFrameClockPicksThePictureAndLatePicturesAreDropped) {
  Fixture f(25, false);
  ASSERT_FALSE(f.Play(1000));
  EXPECT_TRUE(f.decoder->discarded_);
  EXPECT_EQ(f.sound.players, 0);
  EXPECT_EQ(f.Shown(), 0);
  f.player->Poll(1100);  // 100 ms: picture 2
  EXPECT_EQ(f.Shown(), 2);
  const int before = f.conversions;
  f.player->Poll(1500);  // pictures 3 to 11 decoded, only 12 converted
  EXPECT_EQ(f.Shown(), 12);
  EXPECT_EQ(f.conversions, before + 1);
  f.player->Poll(1995);
  EXPECT_TRUE(f.player->IsPlaying());
  f.player->Poll(2000);  // the last picture (960-1000 ms) is over
  EXPECT_FALSE(f.player->IsPlaying());
}

TEST(MoviePlayer, TheSoundIsTheClockAndTheFrameClockTakesOverWhenItEnds) {
  Fixture f(25, true);
  ASSERT_FALSE(f.Play(1000));
  EXPECT_EQ(f.sound.players, 1);
  EXPECT_FALSE(f.decoder->discarded_);
  // The sound lags the frame clock: the picture follows the sound (1000 frames a second).
  f.sound.played = 200;
  f.player->Poll(1400);
  EXPECT_EQ(f.Shown(), 5);
  EXPECT_EQ(f.player->MovieTime(), 200);
  f.sound.played = 600;
  f.player->Poll(1500);
  EXPECT_EQ(f.Shown(), 15);
  // The sound ends at 700 ms: from there the frame clock counts on.
  f.sound.played = 700;
  f.player->Poll(1600);
  f.sound.played = -1;
  f.player->Poll(1700);
  EXPECT_EQ(f.player->MovieTime(), 800);
  EXPECT_EQ(f.Shown(), 20);
  f.player->Poll(1900);
  EXPECT_FALSE(f.player->IsPlaying());
}

TEST(MoviePlayer, PicturesAreFittedIntoTheArea) {
  const struct {
    CMovieArea area;
    PixelRect rect;
  } cases[] = {
      {{16, 12, false}, {0, 0, 16, 12}},
      {{32, 12, false}, {8, 0, 16, 12}},  // margins at the sides
      {{16, 24, false}, {0, 6, 16, 12}},  // margins above and below
      {{32, 12, true}, {0, -6, 32, 24}},  // side cut: covers, overflow cut off
  };
  for (const auto& c : cases) {
    const PixelRect rect = FitMovie(8, 6, c.area);
    EXPECT_EQ(rect.x, c.rect.x);
    EXPECT_EQ(rect.y, c.rect.y);
    EXPECT_EQ(rect.width, c.rect.width);
    EXPECT_EQ(rect.height, c.rect.height);
  }
  EXPECT_EQ(FitMovie(0, 6, {16, 12, false}).width, 0);
  // A movie a thousand times wider than high is not scaled up into a huge surface with side cut.
  const PixelRect wide = FitMovie(8000, 8, {640, 480, true});
  EXPECT_LE(int64_t{wide.width} * wide.height, int64_t{4} * 640 * 480);
}

TEST(MoviePlayer, AMovieThatDoesNotOpenLeavesNothingPlaying) {
  Fixture f(25, true);
  std::string error;
  EXPECT_TRUE(
      f.player->Play(CMemoryFile::OpenBytes("m", ""), 1000, f.picture, {16, 12, false}, error));
  EXPECT_EQ(error, "empty");
  EXPECT_FALSE(f.player->IsPlaying());
  EXPECT_EQ(f.sound.players, 0);
}

}  // namespace
}  // namespace sorbeth::test
