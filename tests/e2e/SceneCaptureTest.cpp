// Scenes built with the layer tags, run headless; the captured frame must equal the frame computed
// from the blend rules byte for byte.
#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "display/Matrix2D.h"
#include "graphics/LayerPainter.h"
#include "support/BlendOracle.h"
#include "support/ImageSupport.h"
#include "support/SceneImages.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

// These must match WIDTH and HEIGHT in the system.ini that RunScene writes, or the expected image
// would differ in size from the captured frame.
constexpr int kWidth = 64, kHeight = 48;

using scene::Background;
using scene::Foreground;
using scene::Mask;

// A game folder of a 64x48 screen with the scene's images, run for three frames; the third frame
// is captured.
std::unique_ptr<CSurface> RunScene(const std::string& script, const std::string& name) {
  CTempDir dir;
  const fs::path game = dir / "game";
  WriteFileBytes(game / "system.ini",
                 "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\nSAVEPATH=save\n");
  WriteFileBytes(game / "main.iet", script);
  WriteFileBytes(game / "bg.png",
                 EncodeImage(*MakeImage(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, Background)));
  WriteFileBytes(game / "fg.png",
                 EncodeImage(*MakeImage(10, 8, ISurface::PIXEL_A8R8G8B8, Foreground)));
  // fgo.png is the foreground with every alpha forced to 0xFF and saved without an alpha channel.
  // It is the opaque copy for layers whose pixels must not carry alpha.
  WriteFileBytes(game / "fgo.png",
                 EncodeImage(*MakeImage(10, 8, ISurface::PIXEL_X8R8G8B8, [](int x, int y) {
                   return Foreground(x, y) | 0xFF000000u;
                 })));
  // The mask is stored as 8-bit alpha only; layer 6 takes it as mask=mask.png.
  WriteFileBytes(game / "mask.png", EncodeImage(*MakeImage(10, 8, ISurface::PIXEL_A8, Mask)));
  WriteFileBytes(game / "red.png", EncodeImage(*MakeImage(6, 6, ISurface::PIXEL_X8R8G8B8,
                                                          [](int, int) { return 0xFFFF0000u; })));
  WriteFileBytes(game / "blue.png", EncodeImage(*MakeImage(6, 6, ISurface::PIXEL_X8R8G8B8,
                                                           [](int, int) { return 0xFF0000FFu; })));
  const fs::path frames = dir / "frames";
  fs::create_directories(frames);
  // With -frames 3 and -capture-at 3, only the third frame is written, under a six-digit
  // zero-padded name.
  CommandResult run = RunCommand({EngineExe(), game.string(), "-headless", "-frames", "3",
                                  "-capture", frames.string(), "-capture-at", "3"});
  EXPECT_EQ(run.status, 0) << run.output;
  auto frame = LoadImage(frames / "frame-000003.png");
  // EXPECT rather than ASSERT because this function returns a value; each test checks the result
  // for nullptr itself.
  EXPECT_NE(frame, nullptr) << name << ": no captured frame\n" << run.output;
  return frame;
}

std::unique_ptr<CSurface> ExpectedBackground() {
  return MakeImage(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, Background);
}

TEST(SceneCapture, LayerModesMaskClipAndChildOrder) {
  auto frame = RunScene(
      "[lyc id=0 file=bg.png]\n"
      "[lyc id=1 file=fg.png][lyprop id=1 left=2 top=2 alpha=128]\n"
      "[lyc id=2 file=fg.png][lyprop id=2 left=14 top=2 layermode=add]\n"
      "[lyc id=3 file=fg.png][lyprop id=3 left=26 top=2 layermode=multiply alpha=200]\n"
      "[lyc id=4 file=fg.png][lyprop id=4 left=38 top=2 layermode=screen]\n"
      "[lyc id=5 file=fgo.png][lyprop id=5 left=50 top=2 alpha=60 layermode=add]\n"
      "[lyc id=6 file=fg.png mask=mask.png][lyprop id=6 left=2 top=14]\n"
      "[lyc id=7 file=fgo.png][lyprop id=7 left=14 top=14 clip=2,1,5,4]\n"
      "[lyc id=g.10 file=red.png][lyc id=g.2 file=blue.png]\n"
      "[lyprop id=g.10 left=30 top=30][lyprop id=g.2 left=32 top=32]\n"
      "[flip][stop]\n",
      "modes");
  ASSERT_NE(frame, nullptr);
  // The expected frame starts as the background, and the layers are then blended in the script's
  // order, because later layers lie over earlier ones.
  auto expected = ExpectedBackground();
  using namespace blend;
  // The fourth-from-last argument is true for the layers drawn from fg.png, whose pixels carry
  // alpha, and false for the opaque images. The last argument is the layer's alpha, 255 where the
  // script sets none.
  BlendImage(*expected, 2, 2, 10, 8, Foreground, kLayerNormal, true, 128);
  BlendImage(*expected, 14, 2, 10, 8, Foreground, kLayerAdd, true, 255);
  BlendImage(*expected, 26, 2, 10, 8, Foreground, kLayerMultiply, true, 200);
  BlendImage(*expected, 38, 2, 10, 8, Foreground, kLayerScreen, true, 255);
  BlendImage(
      *expected, 50, 2, 10, 8, [](int x, int y) { return Foreground(x, y) | 0xFF000000u; },
      kLayerAdd, false, 60);
  BlendImage(
      *expected, 2, 14, 10, 8,
      [](int x, int y) {
        const uint32_t pixel = Foreground(x, y);
        // The mask scales the pixel's alpha by (mask + 1) / 256: pixel alpha 200 with mask 255
        // gives 200 * 256 >> 8 = 200, and with mask 0 gives 200 * 1 >> 8 = 0.
        const uint32_t a = ((pixel >> 24) * (Mask(x, y) + 1u)) >> 8;
        return (pixel & 0xFFFFFFu) | a << 24;
      },
      kLayerNormal, true, 255);
  // clip=2,1,5,4 takes the 5x4 part of the image that starts at (2,1) and draws it at the layer's
  // position (14,14), so the lambda samples Foreground(x + 2, y + 1).
  BlendImage(
      *expected, 14, 14, 5, 4, [](int x, int y) { return Foreground(x + 2, y + 1) | 0xFF000000u; },
      kLayerNormal, false, 255);
  // Child "2" is drawn before child "10": the red square of "10" covers the blue one.
  BlendImage(
      *expected, 32, 32, 6, 6, [](int, int) { return 0xFF0000FFu; }, kLayerNormal, false, 255);
  // Red is blended last because its square must lie over the blue one where the two overlap.
  BlendImage(
      *expected, 30, 30, 6, 6, [](int, int) { return 0xFFFF0000u; }, kLayerNormal, false, 255);
  // An empty string means the frames agree byte for byte.
  EXPECT_EQ(CompareImages(*frame, *expected, "e2e-modes"), "");
}

TEST(SceneCapture, RotatedAndScaledLayer) {
  auto frame = RunScene(
      "[lyc id=0 file=bg.png][lyc id=1 file=fg.png]"
      "[lyprop id=1 left=20 top=15 rotate=30 xscale=150 yscale=150][flip][stop]",
      "rotate");
  ASSERT_NE(frame, nullptr);
  // Position, then the anchor (the image centre), rotation, scale, and back from the anchor.
  CMatrix2D world;
  // (5,4) is half of the 10x8 image, its centre.
  world.Translate(20, 15).Translate(5, 4);
  // The degrees are turned into radians.
  world.Rotate(30.0f * 3.1415927f / 180.0f).Scale(1.5f, 1.5f).Translate(-5, -4);
  auto expected = ExpectedBackground();
  auto image = MakeImage(10, 8, ISurface::PIXEL_A8R8G8B8, Foreground);
  CLayerDrawInfo info;
  info.image = image.get();
  info.world = world.ToAffine();
  // The expected frame is painted with CLayerPainter from this hand-built matrix, so a match shows
  // that the tag's left, top, rotate and scale values produced the same transform.
  CLayerPainter().Draw(*expected, info);
  EXPECT_EQ(CompareImages(*frame, *expected, "e2e-rotate"), "");
}

}  // namespace
}  // namespace sorbeth::test
