// Whole games run headless: layer tweens, tween sets, the "sync" wait, and the frames of a
// cross-fade and of a rule transition, captured and checked against the blend formulas.
//
// Frame times of the headless runtime (60 frames per second of virtual time): the commands before
// the first wait run in frame 1; a tween registered there starts at frame 2 (1033 ms), and frames
// 16, 17, 20, 32, 47, 61 and 62 run 233, 250, 300, 500, 750, 983 and 1000 ms after it.
#include <gtest/gtest.h>

#include <functional>

#include "E2eSupport.h"
#include "graphics/GraphicLoader.h"
#include "graphics/Png.h"
#include "graphics/Surface.h"

namespace sorbeth::test {
namespace {

using PixelFunction = std::function<uint32_t(int, int)>;

std::string Png(int width, int height, ISurface::PIXEL_BITS bits, const PixelFunction& pixel) {
  CSurface surface;
  surface.Init(width, height, bits, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = surface.GetLine(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixel(x, y);
      if (bits == ISurface::PIXEL_A8) {
        row[x] = static_cast<uint8_t>(v);
      } else {
        for (int i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<uint8_t>(v >> (8 * i));
      }
    }
  }
  std::string bytes;
  CPng().Save(&surface, bytes, -1);
  return bytes;
}

// Runs `game` for `frame` frames and returns the frame captured at the last one.
std::unique_ptr<CSurface> CaptureAt(CE2eGame& game, int frame) {
  const auto folder = game.Folder() / "frames";
  GameRun run = game.Run({"-frames", std::to_string(frame), "-capture", folder.string(),
                          "-capture-at", std::to_string(frame)});
  EXPECT_EQ(run.status, 0) << run.output;
  char name[32];
  std::snprintf(name, sizeof(name), "frame-%06d.png", frame);
  auto surface = std::make_unique<CSurface>();
  CMemoryImageStream stream(ReadFileBytes(folder / name));
  EXPECT_FALSE(CPng().Load(surface.get(), stream)) << name;
  return surface;
}

// The leftmost column of row `y` whose pixel is red, or -1.
int RedColumn(const ISurface& frame, int y) {
  const uint8_t* row = frame.GetLine(y);
  if (!row) return -1;
  for (int x = 0; x < frame.GetWidth(); ++x) {
    if (row[x * 4 + 2] == 255 && row[x * 4 + 1] == 0 && row[x * 4] == 0) return x;
  }
  return -1;
}

void WriteDots(CE2eGame& game) {
  WriteFileBytes(game.Folder() / "bg.png",
                 Png(160, 24, ISurface::PIXEL_X8R8G8B8, [](int, int) { return 0xFF000000u; }));
  WriteFileBytes(game.Folder() / "dot.png",
                 Png(4, 4, ISurface::PIXEL_X8R8G8B8, [](int, int) { return 0xFFFF0000u; }));
}

TEST(Animation, LinearLayerTweenIsAtAQuarterAfter250Milliseconds) {
  CE2eGame game("anim_tween");
  WriteDots(game);
  EXPECT_EQ(RedColumn(*CaptureAt(game, 16), 1), 23);  // 23.3
  EXPECT_EQ(RedColumn(*CaptureAt(game, 17), 1), 25);
  EXPECT_EQ(RedColumn(*CaptureAt(game, 62), 1), 100);
}

TEST(Animation, TweenSetEndsAfterBothMembers) {
  CE2eGame game("anim_tweenset");
  WriteDots(game);
  const struct {
    int frame, a, b;
  } cases[] = {{17, 50, 0}, {47, 100, 50}, {61, 100, 96}, {62, 100, 100}};
  for (const auto& c : cases) {
    const auto frame = CaptureAt(game, c.frame);
    EXPECT_EQ(RedColumn(*frame, 1), c.a) << "frame " << c.frame;
    EXPECT_EQ(RedColumn(*frame, 13), c.b) << "frame " << c.frame;
  }
}

TEST(Animation, SyncHoldsTheScenarioUntilTheTweenEnds) {
  CE2eGame game("anim_sync");
  WriteDots(game);
  // The click in frame 5 does not end the wait.
  EXPECT_EQ(game.Run({"-frames", "19"}).Var("after"), "<absent>");
  EXPECT_EQ(game.Run({"-frames", "20"}).Var("after"), "1");
}

constexpr int kWidth = 64, kHeight = 48;

uint32_t OldPixel(int x, int y) {
  return 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | ((x + y) * 2);
}
uint32_t NewPixel(int x, int y) {
  return 0xFF000000u | (255 - y * 5) << 16 | (x * 3 + 3) << 8 | ((x * y) & 0xFF);
}
uint32_t RulePixel(int x, int y) {
  return (x * 29 + y * 41) & 0xFF;
}

void WritePictures(CE2eGame& game) {
  WriteFileBytes(game.Folder() / "old.png",
                 Png(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, OldPixel));
  WriteFileBytes(game.Folder() / "new.png",
                 Png(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, NewPixel));
  WriteFileBytes(game.Folder() / "rule.png", Png(10, 7, ISurface::PIXEL_A8, RulePixel));
}

// "" when every pixel of `frame` is blend(old channel, new channel, x, y), else the first miss.
std::string CheckFrame(const ISurface& frame, const std::function<int(int, int, int, int)>& blend) {
  if (frame.GetWidth() != kWidth || frame.GetHeight() != kHeight) return "size differs";
  const int bpp = frame.GetBytesPerPixel();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int d = (OldPixel(x, y) >> (8 * c)) & 0xFF, s = (NewPixel(x, y) >> (8 * c)) & 0xFF;
        const int expected = blend(d, s, x, y);
        const int actual = frame.GetLine(y)[x * bpp + c];
        if (actual != expected) {
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + " byte " +
                 std::to_string(c) + ": " + std::to_string(actual) + " instead of " +
                 std::to_string(expected);
        }
      }
    }
  }
  return "";
}

TEST(Animation, CrossFadeFramesAtItsMidpointAndEnd) {
  CE2eGame game("anim_crossfade");
  WritePictures(game);
  // Opacity 127 (127.5 truncated) over the old picture.
  EXPECT_EQ(CheckFrame(*CaptureAt(game, 32),
                       [](int d, int s, int, int) { return d + ((127 * (s - d)) >> 8); }),
            "");
  EXPECT_EQ(CheckFrame(*CaptureAt(game, 62), [](int, int s, int, int) { return s; }), "");
  EXPECT_EQ(game.Run({"-frames", "62"}).Var("done"), "1");
}

TEST(Animation, RuleTransitionFrameAtItsMidpoint) {
  CE2eGame game("anim_rule");
  WritePictures(game);
  // Threshold -64 + 383 / 2 = 127 (truncated); the soft edge spans rule values 64 to 190.
  auto mask = [](int r) {
    const int lo = 127 - 64, hi = 127 + 64;
    if (r <= lo) return 255;
    if (r >= hi) return 0;
    return static_cast<int>(static_cast<float>(hi - r) * (256.0f / 128.0f));
  };
  EXPECT_EQ(CheckFrame(*CaptureAt(game, 32),
                       [&](int d, int s, int x, int y) {
                         const int a = (255 * (mask(RulePixel(x % 10, y % 7)) + 1)) >> 8;
                         return a == 0 ? d : d + (((s - d) * a) >> 8);
                       }),
            "");
  EXPECT_EQ(game.Run({"-frames", "32"}).Var("done"), "<absent>");
  EXPECT_EQ(game.Run({"-frames", "62"}).Var("done"), "1");
}

// 100,000 effect records used to make the page change that starts them run past a minute: each
// start swept the layer's list of running tweens. They start in one frame now, also after a load
// whose keys hold as many records.
TEST(EffectCount, HundredThousandRecordsStartAtAPageChangeAlsoAfterALoad) {
  std::string script = "[if estimate=\"$g.phase == 1\"][load file=fx.dat][/if]\n";
  for (int i = 0; i < 100000; ++i) {
    script += "[scetween mode=add type=out param=alpha diff=-255 msec=200]\n";
  }
  script +=
      "あ[save file=fx.dat][var name=g.phase data=1][@][rp]\n"
      "[var name=turned data=1][stop]\n";
  CE2eGame game({{"main.iet", script}});
  for (const char* run : {"first", "loaded"}) {
    SCOPED_TRACE(run);
    GameRun result = game.Run({"-frames", "12"}, "6 click 5 5\n");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.Var("turned"), "1");
    EXPECT_EQ(result.Var("g.phase"), "1");
  }
}

}  // namespace
}  // namespace sorbeth::test
