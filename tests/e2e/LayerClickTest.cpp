// Scripted clicks on layers of a headless game: handlers jump, transparent pixels obey the
// clickable threshold, and only the first non-penetrating click of a frame runs.
#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "support/ImageSupport.h"

namespace sorbeth::test {
namespace {

// A 10 x 10 image whose left half is fully transparent.
std::map<std::string, std::string> ClickGame(const std::string& script) {
  // The 10 x 10 image is transparent (alpha 0) for x < 5 and opaque green for x >= 5; sub.iet's
  // label hit sets sub and returns.
  return {{"main.iet", script},
          {"half.png",
           EncodeImage(*MakeImage(10, 10, ISurface::PIXEL_A8R8G8B8,
                                  [](int x, int) { return x < 5 ? 0x00FFFFFFu : 0xFF00FF00u; }))},
          {"sub.iet", "*hit\n[var name=sub data=1][return]"}};
}

TEST(LayerClicks, ClickOnALayerJumpsToItsLabel) {
  // Placed at left=10 top=5, the layer covers screen x 10 to 19 and y 5 to 14.
  CE2eGame game(
      ClickGame("[lyc id=btn file=half.png][lyprop id=btn left=10 top=5][flip]"
           "[setonclick id=btn label=clicked][stop]\n"
           "*clicked\n[var name=hit data=1][stop]"));
  // (2, 2) lies outside the layer, so the handler never runs and hit stays unset.
  EXPECT_EQ(game.Run({"-frames", "20"}, "5 click 2 2\n").Var("hit"), "<absent>");
  // (17, 7) is image pixel (7, 2), in the opaque half.
  EXPECT_EQ(game.Run({"-frames", "20"}, "5 click 17 7\n").Var("hit"), "1");
}

TEST(LayerClicks, TransparentPixelsCountOnlyBelowTheThreshold) {
  for (const char* threshold : {"0", "1"}) {
    CE2eGame game(ClickGame(std::string("[lyc id=btn file=half.png][lyprop id=btn clickablethreshold=") +
                       threshold +
                       "][flip][setonclick id=btn label=clicked][stop]\n*clicked\n"
                       "[var name=hit data=1][stop]"));
    // (1, 1) falls on an alpha-0 pixel: threshold 0 still counts it as a hit, threshold 1 does
    // not.
    EXPECT_EQ(game.Run({"-frames", "20"}, "5 click 1 1\n").Var("hit"),
              std::string(threshold) == "0" ? "1" : "<absent>")
        << threshold;
    // (8, 1) is opaque, so it hits at either threshold.
    EXPECT_EQ(game.Run({"-frames", "20"}, "5 click 8 1\n").Var("hit"), "1") << threshold;
  }
}

TEST(LayerClicks, OnlyTheFirstNonPenetratingClickOfAFrameRuns) {
  CE2eGame game(
      ClickGame("[lyc id=1 file=half.png][lyc id=2 file=half.png][lyc id=3 file=half.png][flip]"
           "[setonclick id=1 file=sub.iet label=hit call=1 handler=var name=a data=1]"
           "[setonclick id=2 file=sub.iet label=hit call=1 handler=var name=b data=1]"
           "[setonclick id=3 file=sub.iet label=hit call=1 handler=var name=c data=1 penetration=1]"
           "[stop]"));
  // (8, 8) falls in the opaque half of all three stacked layers.
  GameRun run = game.Run({"-frames", "20"}, "5 click 8 8\n");
  EXPECT_EQ(run.Var("a"), "1");
  EXPECT_EQ(run.Var("b"), "<absent>");
  // Layer 3's penetration=1 lets its handler run without taking the click, while of the two
  // non-penetrating layers only layer 1's handler runs.
  EXPECT_EQ(run.Var("c"), "1");
}

}  // namespace
}  // namespace sorbeth::test
