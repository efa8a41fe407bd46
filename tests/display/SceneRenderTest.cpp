// Whole scenes built with the layer tags and drawn by the software renderer, compared byte for
// byte with frames computed from the blend rules (or, for transformed layers, with a painter given
// the world matrix written out from the transform order).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DisplayHarness.h"
#include "graphics/LayerPainter.h"
#include "support/BlendOracle.h"

namespace sorbeth::test {
namespace {

// Logical screen size. The background image is exactly this size, so every expected frame starts
// as a full copy of it.
constexpr int kWidth = 32, kHeight = 24;

uint32_t BackgroundPixel(int x, int y) {
  // Each channel depends on position, so a layer drawn one pixel off changes the bytes. For
  // example, (3, 2) gives red 24, green 20 and blue 25, which is 0xFF181419.
  return 0xFF000000u | static_cast<uint32_t>(x * 8) << 16 | static_cast<uint32_t>(y * 10) << 8 |
         static_cast<uint32_t>((x + y) * 5);
}
// Alpha runs through 0, partial values and 255.
uint32_t ForegroundPixel(int x, int y) {
  // Red is 255 - x * 20, which stays between 75 and 255 for x up to 9, so no channel spills into
  // its neighbour. The alpha for (3, 2) is 3 * 28 + 2 * 13 = 110.
  const uint32_t a = x == 0 ? 0 : (x == 9 ? 255 : static_cast<uint32_t>(x * 28 + y * 13) & 0xFF);
  return a << 24 | static_cast<uint32_t>(255 - x * 20) << 16 | static_cast<uint32_t>(y * 30) << 8 |
         static_cast<uint32_t>(x * y * 3);
}
uint8_t MaskValue(int x, int y) {
  // Masking the sum to its low byte makes it wrap. For example, (4, 3) gives 148 + 153 = 301,
  // which becomes 45.
  return static_cast<uint8_t>((x * 37 + y * 51) & 0xFF);
}

Files SceneFiles(const std::string& script) {
  // Only the script changes between scenes. fgo.png holds the fg.png pixels with alpha forced to
  // 255, and mask4.png is smaller than fg.png.
  return {{"main.iet", script},
          {"bg.png",
           EncodeImage(*MakeImage(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, BackgroundPixel))},
          {"fg.png", EncodeImage(*MakeImage(10, 8, ISurface::PIXEL_A8R8G8B8, ForegroundPixel))},
          {"fgo.png", EncodeImage(*MakeImage(
                          10, 8, ISurface::PIXEL_X8R8G8B8,
                          [](int x, int y) { return ForegroundPixel(x, y) | 0xFF000000u; }))},
          {"mask.png", EncodeImage(*MakeImage(10, 8, ISurface::PIXEL_A8, MaskValue))},
          {"mask4.png", EncodeImage(*MakeImage(4, 4, ISurface::PIXEL_A8, MaskValue))},
          {"red.png", EncodeImage(*MakeImage(6, 6, ISurface::PIXEL_X8R8G8B8,
                                             [](int, int) { return 0xFFFF0000u; }))},
          {"blue.png", EncodeImage(*MakeImage(6, 6, ISurface::PIXEL_X8R8G8B8,
                                              [](int, int) { return 0xFF0000FFu; }))}};
}

// Runs the scene until it stops and draws two frames.
void RunScene(CDisplayHarness& h) {
  ASSERT_FALSE(h.initFailed);
  // Boot returns true on failure, so false here means the script started.
  ASSERT_FALSE(h.Boot());
  h.Frames(3);
}

// The background as the expected frame starts.
std::unique_ptr<CSurface> ExpectedBackground() {
  return MakeImage(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, BackgroundPixel);
}

// One blend case. layermode is the tag word written into the script, mode is the matching constant
// handed to the oracle, and alpha is the layer opacity used by both.
struct ModeCase {
  const char* name;
  const char* layermode;
  int mode;
  int alpha;
  bool opaqueSource;
};

const ModeCase kModeCases[] = {
    {"Normal", "normal", kLayerNormal, 255, false},
    {"NormalHalf", "normal", kLayerNormal, 128, false},
    {"Add", "add", kLayerAdd, 255, false},
    {"AddFaint", "add", kLayerAdd, 77, false},
    {"Multiply", "multiply", kLayerMultiply, 255, false},
    {"MultiplyFaint", "multiply", kLayerMultiply, 200, false},
    {"Screen", "screen", kLayerScreen, 255, false},
    {"ScreenFaint", "screen", kLayerScreen, 99, false},
    {"OpaqueNormal", "normal", kLayerNormal, 255, true},
    {"OpaqueNormalHalf", "normal", kLayerNormal, 128, true},
    {"OpaqueAdd", "add", kLayerAdd, 255, true},
    {"OpaqueAddFaint", "add", kLayerAdd, 60, true},
    {"OpaqueMultiply", "multiply", kLayerMultiply, 255, true},
    {"OpaqueMultiplyFaint", "multiply", kLayerMultiply, 140, true},
    {"OpaqueScreen", "screen", kLayerScreen, 255, true},
    {"OpaqueScreenFaint", "screen", kLayerScreen, 30, true},
};

class LayerModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(LayerModes, SceneMatchesTheBlendRules) {
  const ModeCase& c = GetParam();
  // An opaque source uses fgo.png, so the oracle must also see alpha 255 and must not weight by
  // per-pixel alpha.
  const std::string file = c.opaqueSource ? "fgo.png" : "fg.png";
  CDisplayHarness h(SceneFiles("[lyc id=0 file=bg.png][lyc id=1 file=" + file +
                               "][lyprop id=1 left=5 top=4 alpha=" + std::to_string(c.alpha) +
                               " layermode=" + c.layermode + "][flip][stop]"));
  RunScene(h);
  auto expected = ExpectedBackground();
  // The layer is placed at left=5 top=4 and is 10 x 8, so the oracle blends that same rectangle
  // over the background.
  BlendImage(
      *expected, 5, 4, 10, 8,
      [&](int x, int y) { return ForegroundPixel(x, y) | (c.opaqueSource ? 0xFF000000u : 0); },
      c.mode, !c.opaqueSource, c.alpha);
  EXPECT_EQ(CompareImages(h.BackBuffer(), *expected, std::string("mode-") + c.name), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerModes, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scene, MaskMultipliesTheAlphaAndAMaskOfAnotherSizeIsNotApplied) {
  CDisplayHarness h(SceneFiles(
      "[lyc id=0 file=bg.png][lyc id=1 file=fg.png mask=mask.png][lyprop id=1 left=2 top=3]"
      "[lyc id=2 file=fg.png mask=mask4.png][lyprop id=2 left=18 top=12][flip][stop]"));
  RunScene(h);
  auto expected = ExpectedBackground();
  BlendImage(
      *expected, 2, 3, 10, 8,
      [](int x, int y) {
        const uint32_t pixel = ForegroundPixel(x, y);
        // The mask scales alpha by (mask + 1) / 256. A mask of 255 keeps alpha unchanged, and a
        // mask of 0 gives alpha / 256, which truncates to 0. At (3, 2), alpha 110 with mask 213
        // gives 110 * 214 >> 8 = 91.
        const uint32_t a = ((pixel >> 24) * (MaskValue(x, y) + 1u)) >> 8;
        return (pixel & 0xFFFFFFu) | a << 24;
      },
      kLayerNormal, true, 255);
  // mask4.png is 4 x 4 while the image is 10 x 8, so layer 2 is expected exactly as if it had no
  // mask.
  BlendImage(*expected, 18, 12, 10, 8, ForegroundPixel, kLayerNormal, true, 255);
  EXPECT_EQ(CompareImages(h.BackBuffer(), *expected, "mask"), "");
}

TEST(Scene, ClipRectangleShowsPartOfTheImage) {
  CDisplayHarness h(SceneFiles(
      "[lyc id=0 file=bg.png][lyc id=1 file=fgo.png][lyprop id=1 left=20 top=2 clip=2,1,5,4]"
      "[flip][stop]"));
  RunScene(h);
  auto expected = ExpectedBackground();
  // clip=2,1,5,4 takes a 5 x 4 block starting at source pixel (2, 1) and draws it at left/top.
  // That is why the source lookup is shifted by (2, 1).
  BlendImage(
      *expected, 20, 2, 5, 4,
      [](int x, int y) { return ForegroundPixel(x + 2, y + 1) | 0xFF000000u; }, kLayerNormal, false,
      255);
  EXPECT_EQ(CompareImages(h.BackBuffer(), *expected, "clip"), "");
}

TEST(Scene, NumericNamesDrawInNumberOrderOthersInByteOrder) {
  // "10" is drawn after (above) "2"; "b" after "a"; a group's children in its own order.
  CDisplayHarness h(
      SceneFiles("[lyc id=0 file=bg.png]"
                 "[lyc id=g.10 file=red.png][lyc id=g.2 file=blue.png]"
                 "[lyprop id=g.10 left=4 top=4][lyprop id=g.2 left=6 top=6]"
                 "[lyc id=b file=blue.png][lyc id=a file=red.png][lyprop id=b left=20 top=10]"
                 "[lyprop id=a left=18 top=8][flip][stop]"));
  RunScene(h);
  auto expected = ExpectedBackground();
  auto fill = [](uint32_t colour) { return [colour](int, int) { return colour; }; };
  // The expected frame is built in draw order. g.2 is drawn first and g.10 over it. Then a is
  // drawn and b over it, even though b was created first, so creation order plays no part.
  BlendImage(*expected, 6, 6, 6, 6, fill(0xFF0000FFu), kLayerNormal, false, 255);
  BlendImage(*expected, 4, 4, 6, 6, fill(0xFFFF0000u), kLayerNormal, false, 255);
  BlendImage(*expected, 18, 8, 6, 6, fill(0xFFFF0000u), kLayerNormal, false, 255);
  BlendImage(*expected, 20, 10, 6, 6, fill(0xFF0000FFu), kLayerNormal, false, 255);
  EXPECT_EQ(CompareImages(h.BackBuffer(), *expected, "order"), "");
}

TEST(Scene, RotatedAndScaledLayerUsesTheComposedWorldMatrix) {
  CDisplayHarness h(
      SceneFiles("[lyc id=0 file=bg.png][lyc id=1 file=fg.png]"
                 "[lyprop id=1 left=9 top=7 rotate=30 xscale=150 yscale=150][flip][stop]"));
  RunScene(h);

  // The world matrix in the order of the local transform: position, anchor (the image centre,
  // set by lyc), rotation, scale, back from the anchor.
  CMatrix2D world;
  // The point mapping is T(9,7) T(5,4) R S T(-5,-4). The image centre (5, 4) therefore lands at
  // (14, 11) and stays fixed under both rotation and scale. The factor converts 30 degrees to
  // radians.
  world.Translate(9, 7).Translate(5, 4);
  world.Rotate(30.0f * 3.1415927f / 180.0f).Scale(1.5f, 1.5f).Translate(-5, -4);
  auto expected = ExpectedBackground();
  auto image = MakeImage(10, 8, ISurface::PIXEL_A8R8G8B8, ForegroundPixel);
  CLayerDrawInfo info;
  info.image = image.get();
  info.world = world.ToAffine();
  CLayerPainter().Draw(*expected, info);
  EXPECT_EQ(CompareImages(h.BackBuffer(), *expected, "rotate"), "");

  // The turned layer really covers pixels outside its unturned rectangle.
  auto unturned = ExpectedBackground();
  BlendImage(*unturned, 9, 7, 10, 8, ForegroundPixel, kLayerNormal, true, 255);
  // The scene must differ from the plain blit at (9, 7). This shows the rotation and scale took
  // effect and did not fall back to an untransformed draw.
  EXPECT_NE(CompareImages(h.BackBuffer(), *unturned, "rotate-unturned"), "");
}

TEST(Scene, RootPropertiesMoveTheWholeSceneAndHiddenScalesDrawNothing) {
  CDisplayHarness h(
      SceneFiles("[lyc id=0 file=bg.png][lyc id=1 file=fgo.png][lyc id=2 file=red.png]"
                 "[lyprop id=2 xscale=-50][lyprop id=! left=3 top=2][flip][stop]"));
  RunScene(h);
  // Setting properties on "!" creates a save record for the root.
  EXPECT_EQ(h.engine->SaveData().LayerRecords().count("!"), 1u);
  // The first two frames start from a cleared buffer; the scene is then drawn 3, 2 further on.
  auto expected = MakeImage(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, [](int, int) { return 0u; });
  auto background = ExpectedBackground();
  // The background covers only kWidth - 3 by kHeight - 2 pixels, because the rest of it is pushed
  // past the frame edge.
  BlendImage(
      *expected, 3, 2, kWidth - 3, kHeight - 2, [&](int x, int y) { return BackgroundPixel(x, y); },
      kLayerNormal, false, 255);
  // Layer 1 has no position of its own, so it lands at the root offset. Layer 2, with its negative
  // scale, contributes no pixels to the expected frame.
  BlendImage(
      *expected, 3, 2, 10, 8, [](int x, int y) { return ForegroundPixel(x, y) | 0xFF000000u; },
      kLayerNormal, false, 255);
  EXPECT_EQ(CompareImages(h.BackBuffer(), *expected, "root"), "");
  auto layer2 = h.screen.FindLayer("2");
  ASSERT_NE(layer2, nullptr);
  // xscale is given in percent and stored as a 16.16 fixed value: -50 / 100 * 65536 = -32768.
  EXPECT_EQ(layer2->GetXScale(), -32768);
}

TEST(Scene, LayersStayInvisibleUntilFlipped) {
  CDisplayHarness h(SceneFiles("[lyc id=0 file=bg.png][stop]"));
  RunScene(h);
  // Nothing on the front page: the frame is cleared.
  auto black = MakeImage(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, [](int, int) { return 0u; });
  EXPECT_EQ(CompareImages(h.BackBuffer(), *black, "noflip"), "");
  // FindLayer finds layers that have not been shown yet, while drawing uses only the flipped page.
  EXPECT_NE(h.screen.FindLayer("0"), nullptr);  // found on the back page all the same
  h.screen.Flip();
  // A flip alone does not change the buffer. Another frame must be drawn before the background
  // appears.
  h.Frame();
  EXPECT_EQ(CompareImages(h.BackBuffer(), *ExpectedBackground(), "flipped"), "");
}

}  // namespace
}  // namespace sorbeth::test
