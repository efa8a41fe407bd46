// The OpenGL renderer in a real window (xvfb-run with Mesa's llvmpipe), one layer draw at a time,
// against the software painter: every blend rule at full and partial opacity, both sources, the
// colour key, masks of both kinds, clips and positions off the target, and transformed layers;
// on OpenGL 3.3 core, on OpenGL ES 2.0, reading a copy of the target, with power-of-two textures
// and with images above the texture limit. Also render targets and a lost context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GlWindow.h"
#include "XScreen.h"
#include "graphics/LayerPainter.h"
#include "graphics/gl/GlRenderer.h"
#include "graphics/gl/GlSurface.h"

namespace sorbeth::test {
namespace {

// Every frame, window and backdrop is 64 x 48. kKey is passed as the colour key of every draw, and
// Straight also writes it into every third pixel.
constexpr int kWidth = 64, kHeight = 48;
constexpr uint32_t kKey = 0x123456;

// Every channel depends on position, so a wrong blend or a shifted pixel changes the result; for
// example (2,3) gives the top byte 0x42, red 8, green 15 and blue 6. At x = 63 the top byte is
// still only 0x7F.
uint32_t Backdrop(int x, int y) {
  return static_cast<uint32_t>(0x40 + x) << 24 | static_cast<uint32_t>(x * 4) << 16 |
         static_cast<uint32_t>(y * 5) << 8 | static_cast<uint32_t>((x * y) & 0xFF);
}
// Alpha runs through 0, partial values and 255; every third pixel has the key colour.
uint32_t Straight(int x, int y) {
  // Column 0 is fully transparent and column 9, the last of the 10-wide image, fully opaque; other
  // columns wrap into a partial value, for example (3,1) gives 84 + 13 = 97.
  const uint32_t a = x == 0 ? 0 : (x == 9 ? 255 : static_cast<uint32_t>(x * 28 + y * 13) & 0xFF);
  // Pixels such as (0,0), (1,2) and (3,0) carry the key colour under whatever alpha their column
  // gives, so keyed pixels also occur at alpha 0 and 255.
  if ((x + y) % 3 == 0) return a << 24 | kKey;
  // The ranges stay inside a byte for the 10 x 8 images: red 255 down to 75, green up to 210, blue
  // up to 189.
  return a << 24 | static_cast<uint32_t>(255 - x * 20) << 16 | static_cast<uint32_t>(y * 30) << 8 |
         static_cast<uint32_t>(x * y * 3);
}
// An opaque image whose unused fourth byte varies: the plain copy must carry it over.
uint32_t Solid(int x, int y) {
  // The colour bytes, key pixels included, come from Straight, so the opaque colour-key cases
  // still meet the key; the top byte runs from 0x80 to 0xBF.
  return (Straight(x, y) & 0xFFFFFF) | static_cast<uint32_t>(0x80 + x * 7) << 24;
}
// One byte per pixel, used as the A8 image, the 8-bit mask and the 4 x 4 mask; for example (1,1)
// gives 37 + 51 = 88.
uint32_t Coverage(int x, int y) {
  return static_cast<uint32_t>((x * 37 + y * 51) & 0xFF);
}
// Puts Coverage with the coordinates swapped into the top byte over constant green, so the 32-bit
// mask differs from the 8-bit one.
uint32_t AlphaMask(int x, int y) {
  return Coverage(y, x) << 24 | 0x00FF00;
}

// Image indexes images_ and gpuImages_, and Mask indexes masks_ and gpuMasks_; each last
// enumerator is the array size.
enum Image { kStraight, kSolid, kCoverage, kImageCount };
enum Mask { kNoMask, kMask8, kMask32, kMaskOtherSize, kMaskCount };

// One layer draw over the backdrop, described once and handed both to the OpenGL renderer and to
// the software painter.
struct DrawCase {
  std::string name;
  Image image;
  Mask mask;
  int mode;
  float alpha;
  CAffine world;
  CRect clip;
  // True for anything but a whole-pixel move: Move(5.5, 4.25) counts as transformed and gets the
  // run's tolerance, while Move(5, 4) must match exactly.
  bool transformed() const {
    return !(world.a == 1 && world.b == 0 && world.c == 0 && world.d == 1 &&
             world.tx == std::floor(world.tx) && world.ty == std::floor(world.ty));
  }
};

// Changes only tx and ty of a default CAffine.
CAffine Move(float x, float y) {
  CAffine m;
  m.tx = x, m.ty = y;
  return m;
}

// Rotation with each axis scaled first; Turn(0, -1, 1, 30, 10) gives a = -1, so image x 0 to 10
// lands on window x 30 down to 20, a mirror.
CAffine Turn(float degrees, float scaleX, float scaleY, float x, float y) {
  const float r = degrees * 3.14159265f / 180.0f;
  CAffine m;
  m.a = std::cos(r) * scaleX, m.b = -std::sin(r) * scaleY, m.tx = x;
  m.c = std::sin(r) * scaleX, m.d = std::cos(r) * scaleY, m.ty = y;
  return m;
}

// Yields 16 generated cases (two images, four modes, two opacities) followed by the 25 listed
// below; later tests pick cases by position and by name.
std::vector<DrawCase> Cases() {
  std::vector<DrawCase> cases;
  // Indexed directly by the mode value, so its entries must line up with the kLayer constants the
  // loop uses; index 3 is left blank.
  const char* modeNames[] = {"normal", "add", "multiply", "", "screen"};
  for (Image image : {kStraight, kSolid}) {
    for (int mode : {kLayerNormal, kLayerAdd, kLayerMultiply, kLayerScreen}) {
      for (float alpha : {255.0f, 100.0f}) {
        const std::string name = std::string(image == kSolid ? "opaque " : "alpha ") +
                                 modeNames[mode] + (alpha < 255 ? " partial" : "");
        // For example kStraight with kLayerAdd at 100 is named "alpha add partial".
        cases.push_back({name, image, kNoMask, mode, alpha, Move(5, 4), {}});
      }
    }
  }
  // The clip cases, the moves past the target's top-left (-4,-3) and bottom-right (60,44, where
  // the 10 x 8 image runs past 64 x 48), and opacity 0.4 probe edge handling.
  const DrawCase more[] = {
      {"colour key", kStraight, kNoMask, kLayerColorKey, 255, Move(5, 4), {}},
      {"colour key partial", kStraight, kNoMask, kLayerColorKey, 128, Move(5, 4), {}},
      {"opaque colour key", kSolid, kNoMask, kLayerColorKey, 255, Move(5, 4), {}},
      {"opaque colour key partial", kSolid, kNoMask, kLayerColorKey, 128, Move(5, 4), {}},
      {"coverage alone draws nothing", kCoverage, kNoMask, kLayerNormal, 255, Move(5, 4), {}},
      {"alpha with mask", kStraight, kMask8, kLayerNormal, 255, Move(5, 4), {}},
      {"opaque with mask", kSolid, kMask8, kLayerNormal, 255, Move(5, 4), {}},
      {"coverage with mask", kCoverage, kMask8, kLayerNormal, 255, Move(5, 4), {}},
      {"alpha with 32-bit mask", kStraight, kMask32, kLayerNormal, 255, Move(5, 4), {}},
      {"mask of another size", kStraight, kMaskOtherSize, kLayerNormal, 255, Move(5, 4), {}},
      {"masked add partial", kStraight, kMask8, kLayerAdd, 150, Move(5, 4), {}},
      {"clip", kSolid, kNoMask, kLayerNormal, 255, Move(20, 2), CRect(2, 1, 5, 4)},
      {"clip beyond the image", kStraight, kNoMask, kLayerNormal, 255, Move(20, 2),
       CRect(-2, -1, 14, 12)},
      {"partly above the target", kStraight, kNoMask, kLayerNormal, 255, Move(-4, -3), {}},
      {"partly below the target", kSolid, kNoMask, kLayerScreen, 200, Move(60, 44), {}},
      {"opacity rounding to 0", kStraight, kNoMask, kLayerNormal, 0.4f, Move(5, 4), {}},
      {"turned and scaled", kStraight, kNoMask, kLayerNormal, 255, Turn(30, 1.5f, 1.5f, 20, 6), {}},
      {"opaque turned and scaled",
       kSolid,
       kNoMask,
       kLayerNormal,
       255,
       Turn(30, 1.5f, 1.5f, 20, 6),
       {}},
      {"mirrored", kStraight, kNoMask, kLayerNormal, 255, Turn(0, -1, 1, 30, 10), {}},
      {"masked multiply scaled",
       kStraight,
       kMask8,
       kLayerMultiply,
       200,
       Turn(0, 2.3f, 2.3f, 8, 3),
       {}},
      {"opaque add turned partial", kSolid, kNoMask, kLayerAdd, 120, Turn(45, 1, 1, 30, 4), {}},
      {"half-pixel move", kStraight, kNoMask, kLayerScreen, 255, Move(5.5f, 4.25f), {}},
      {"shrunk", kSolid, kNoMask, kLayerNormal, 255, Turn(0, 0.4f, 0.4f, 40, 30), {}},
      {"turned clip of masked coverage", kCoverage, kMask8, kLayerNormal, 255,
       Turn(-20, 2, 2, 10, 20), CRect(1, 1, 8, 6)},
      {"turned colour key", kSolid, kNoMask, kLayerColorKey, 255, Turn(15, 2, 2, 30, 12), {}},
  };
  // Appending after the loop keeps Cases()[0] as "alpha normal" at full opacity, the case the
  // lost-context test draws.
  cases.insert(cases.end(), std::begin(more), std::end(more));
  return cases;
}

class GlRendererTest : public ::testing::Test {
 protected:
  void SetUp() override { SORBETH_REQUIRE_DISPLAY(); }

  // A new window with the OpenGL renderer made with `options`; false (with a failure) when it
  // does not start.
  bool Start(CGlRendererOptions options = {}) {
    // Forced on because Mesa's llvmpipe would otherwise be declined, as the test without it
    // expects.
    options.allowSoftwareRasteriser = true;  // Mesa's llvmpipe under Xvfb
    // Start may be called again within one test: the new window and renderer replace the old ones,
    // and every image is uploaded anew with the new options.
    window_ = std::make_unique<CGlTestWindow>(kWidth, kHeight);
    if (!window_->Created()) {
      ADD_FAILURE() << "no window";
      return false;
    }
    CAcceleratedRenderer made = MakeGlRenderer(options);
    renderer_ = std::static_pointer_cast<CGlRenderer>(made.renderer);
    surfaces_ = made.surfaces;
    // Init reports failure by returning true; surface Init follows the same rule, hence
    // EXPECT_FALSE in Upload.
    if (renderer_->Init(window_->Render())) {
      ADD_FAILURE() << renderer_->GetLastError();
      return false;
    }
    // One drawer is kept for the backdrop across frames, while DrawOnDevice makes a fresh drawer
    // for each case.
    backdropLayer_ = renderer_->CreateLayerDrawer();
    // Kept on the CPU as well, because CompareFrames receives it as the reference when a tolerance
    // is allowed.
    backdrop_ = MakeImage(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, Backdrop);
    gpuBackdrop_ = Upload(*backdrop_);
    images_[kStraight] = MakeImage(10, 8, ISurface::PIXEL_A8R8G8B8, Straight);
    images_[kSolid] = MakeImage(10, 8, ISurface::PIXEL_X8R8G8B8, Solid);
    images_[kCoverage] = MakeImage(10, 8, ISurface::PIXEL_A8, Coverage);
    masks_[kMask8] = MakeImage(10, 8, ISurface::PIXEL_A8, Coverage);
    masks_[kMask32] = MakeImage(10, 8, ISurface::PIXEL_A8R8G8B8, AlphaMask);
    masks_[kMaskOtherSize] = MakeImage(4, 4, ISurface::PIXEL_A8, Coverage);
    for (int i = 0; i < kImageCount; ++i) gpuImages_[i] = Upload(*images_[i]);
    // Starts at kMask8, so gpuMasks_[kNoMask] and masks_[kNoMask] stay empty; Info never reads
    // them.
    for (int i = kMask8; i < kMaskCount; ++i) gpuMasks_[i] = Upload(*masks_[i]);
    return true;
  }

  // A surface of the renderer with the pixels of `image`.
  std::shared_ptr<ISurface> Upload(const CSurface& image) {
    // Rows are copied one by one inside Lock and Unlock, pitch bytes each, from the CPU image.
    std::shared_ptr<ISurface> surface = surfaces_->Create();
    EXPECT_FALSE(surface->Init(image.GetWidth(), image.GetHeight(), image.GetPixelBits(), 0));
    surface->Lock();
    for (int y = 0; y < image.GetHeight(); ++y) {
      std::memcpy(surface->GetLine(y), image.GetLine(y), image.GetPitch());
    }
    surface->Unlock();
    return surface;
  }

  // Both paths get the same world, clip, alpha, mode and key and differ only in which surfaces
  // they name; the key is set even for modes that ignore it.
  CLayerDrawInfo Info(const DrawCase& c, bool gpu) const {
    CLayerDrawInfo info;
    info.image = gpu ? gpuImages_[c.image].get() : images_[c.image].get();
    if (c.mask != kNoMask) info.mask = gpu ? gpuMasks_[c.mask].get() : masks_[c.mask].get();
    info.world = c.world;
    info.clip = c.clip;
    info.alpha = c.alpha;
    info.mode = c.mode;
    info.colorKey = static_cast<int>(kKey);
    return info;
  }

  // The frame of the backdrop with the case drawn over it by the OpenGL renderer.
  std::unique_ptr<CSurface> DrawOnDevice(const DrawCase& c) {
    // The screen is captured while the frame is still open, after the backdrop and then the case
    // have been drawn.
    renderer_->RenderStart();
    renderer_->Clear();
    CLayerDrawInfo backdrop;
    backdrop.image = gpuBackdrop_.get();
    backdropLayer_->Draw(backdrop);
    renderer_->CreateLayerDrawer()->Draw(Info(c, true));
    auto frame = std::make_unique<CSurface>();
    renderer_->CaptureScreen(*frame);
    renderer_->RenderEnd();
    return frame;
  }

  std::unique_ptr<CSurface> DrawInSoftware(const DrawCase& c) {
    // The software reference starts from a fresh backdrop with the same pixels as gpuBackdrop_.
    auto frame = MakeImage(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, Backdrop);
    CLayerPainter().Draw(*frame, Info(c, false));
    return frame;
  }

  // Every case: untransformed draws exact, transformed ones within `tolerance` off the edges.
  void ExpectEveryCase(const std::string& run, int tolerance) {
    for (const DrawCase& c : Cases()) {
      SCOPED_TRACE(c.name);
      // Whole-pixel cases must match exactly on every run; only transformed ones may differ, by at
      // most the run's tolerance.
      const int allowed = c.transformed() ? tolerance : 0;
      EXPECT_EQ(CompareFrames(*DrawOnDevice(c), *DrawInSoftware(c), run + "-" + CaseName(c.name),
                              allowed, allowed ? backdrop_.get() : nullptr),
                "");
    }
  }

  std::unique_ptr<CGlTestWindow> window_;
  std::shared_ptr<CGlRenderer> renderer_;
  std::shared_ptr<ISurfaceFactory> surfaces_;
  std::unique_ptr<ILayerDrawer> backdropLayer_;
  std::unique_ptr<CSurface> backdrop_;
  std::shared_ptr<ISurface> gpuBackdrop_;
  std::unique_ptr<CSurface> images_[kImageCount];
  std::shared_ptr<ISurface> gpuImages_[kImageCount];
  std::unique_ptr<CSurface> masks_[kMaskCount];
  std::shared_ptr<ISurface> gpuMasks_[kMaskCount];
};

TEST_F(GlRendererTest, EveryDrawEqualsTheSoftwareRendererOnOpenGl33) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(renderer_->IsEs());
  // The integer formulas and 16.16 positions of the painter: even turned layers are exact.
  ExpectEveryCase("core", 0);
}

TEST_F(GlRendererTest, OnOpenGlEs20TransformedLayersStayWithinTwoLevels) {
  CGlRendererOptions options;
  // With core off the renderer runs on OpenGL ES 2.0, as the next check confirms.
  options.core = false;
  ASSERT_TRUE(Start(options));
  EXPECT_TRUE(renderer_->IsEs());
  ExpectEveryCase("es", 2);
}

TEST_F(GlRendererTest, ReadingACopyOfTheTargetGivesTheSameFrames) {
  CGlRendererOptions options;
  // Without the texture barrier, blending reads a copy of the target instead of the target itself.
  options.textureBarrier = false;
  ASSERT_TRUE(Start(options));
  ExpectEveryCase("copy", 0);
}

TEST_F(GlRendererTest, PowerOfTwoTexturesAndImagesAboveTheLimitGiveTheSameFrames) {
  CGlRendererOptions options;
  options.powerOfTwo = true;
  ASSERT_TRUE(Start(options));
  // The 10 x 8 image is padded to 16 x 8; 8 is already a power of two.
  EXPECT_EQ(gpuImages_[kStraight]->GetTextureWidth(), 16);
  EXPECT_EQ(gpuImages_[kStraight]->GetTextureHeight(), 8);
  ExpectEveryCase("pot", 0);

  // A limit of 8 pixels: the 10 x 8 images and masks stay in memory and are painted in software.
  options = {};
  options.maxTextureSize = 8;
  ASSERT_TRUE(Start(options));
  EXPECT_TRUE(static_cast<CGlSurface&>(*gpuImages_[kStraight]).ExceedsTextureLimit());
  ExpectEveryCase("limit", 0);
  // A render target above the limit cannot be made.
  EXPECT_TRUE(surfaces_->Create()->Init(9, 4, ISurface::PIXEL_X8R8G8B8, ISurface::kRenderTarget));
}

TEST_F(GlRendererTest, ASoftwareRasteriserIsDeclinedUnlessAskedFor) {
  CGlTestWindow window(kWidth, kHeight);
  ASSERT_TRUE(window.Created());
  auto renderer = std::static_pointer_cast<CGlRenderer>(MakeGlRenderer().renderer);
  // Here Init returning false means it succeeded, which only happens on a hardware driver.
  if (!renderer->Init(window.Render())) {
    GTEST_SKIP() << "the driver draws on graphics hardware: " << renderer->Description();
  }
  EXPECT_NE(renderer->GetLastError().find("rasterises in software"), std::string::npos)
      << renderer->GetLastError();
}

TEST_F(GlRendererTest, TheFrameShowsUprightInTheWindowInItsOwnColours) {
  ASSERT_TRUE(Start());
  const std::string id = FindXWindow("sorbeth OpenGL test");
  ASSERT_FALSE(id.empty());
  renderer_->RenderStart();
  renderer_->Clear();
  CLayerDrawInfo backdrop;
  backdrop.image = gpuBackdrop_.get();
  backdropLayer_->Draw(backdrop);
  renderer_->RenderEnd();
  // Points near the four corners: a frame shown upside down or with red and blue swapped fails,
  // for example (1,1) must read "#040501".
  for (const CPoint& p : {CPoint(1, 1), CPoint(62, 3), CPoint(2, 45), CPoint(60, 46)}) {
    char expected[8];
    std::snprintf(expected, sizeof(expected), "#%06X", Backdrop(p.GetX(), p.GetY()) & 0xFFFFFF);
    EXPECT_EQ(XWindowPixel(id, p.GetX(), p.GetY()), expected) << p.GetX() << "," << p.GetY();
  }
}

TEST_F(GlRendererTest, RenderTargetsAreDrawnIntoReadBackAndShown) {
  ASSERT_TRUE(Start());
  DrawCase turned;
  for (const DrawCase& c : Cases())
    if (c.name == "turned and scaled") turned = c;
  ASSERT_EQ(turned.name, "turned and scaled");

  std::shared_ptr<ISurface> target = surfaces_->Create();
  ASSERT_FALSE(target->Init(40, 30, ISurface::PIXEL_X8R8G8B8, ISurface::kRenderTarget));
  // Target and reference share this fill, so pixels the turned layer misses must still match;
  // (0,0) lies outside the layer placed at (20,6).
  target->Fill(static_cast<int>(0xFF203040u));
  renderer_->RenderStart();
  renderer_->SetRenderTarget(target.get());
  EXPECT_EQ(renderer_->GetRenderTarget(), target.get());
  renderer_->CreateLayerDrawer()->Draw(Info(turned, true));
  // Switching back to the window before the target's pixels are read.
  renderer_->SetRenderTarget(nullptr);

  CSurface expected;
  expected.Init(40, 30, ISurface::PIXEL_X8R8G8B8, 0);
  expected.Fill(static_cast<int>(0xFF203040u));
  CLayerPainter().Draw(expected, Info(turned, false));
  // The target is locked so its pixels can be read on the CPU for the comparison.
  target->Lock();
  EXPECT_EQ(CompareFrames(*target, expected, "target"), "");
  EXPECT_EQ(target->GetPixel(CPoint(0, 0)), static_cast<int>(0xFF203040u));
  target->Unlock();

  // The target as a layer of the frame.
  renderer_->Clear();
  CLayerDrawInfo shown;
  shown.image = target.get();
  shown.world = Move(7, 5);
  renderer_->CreateLayerDrawer()->Draw(shown);
  CSurface frame;
  renderer_->CaptureScreen(frame);
  renderer_->RenderEnd();
  // The reference draws the expected target contents at (7,5) onto black, the state Clear is
  // expected to leave.
  auto black = MakeImage(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, [](int, int) { return 0u; });
  shown.image = &expected;
  CLayerPainter().Draw(*black, shown);
  EXPECT_EQ(CompareFrames(frame, *black, "target-shown"), "");
}

TEST_F(GlRendererTest, ALostContextIsMadeAgainAndSurfacesKeepTheirPixels) {
  ASSERT_TRUE(Start());
  // "alpha normal" at full opacity, drawn before and after the loss.
  const DrawCase c = Cases()[0];
  EXPECT_EQ(CompareFrames(*DrawOnDevice(c), *DrawInSoftware(c), "before-loss"), "");
  const uint64_t generation = renderer_->Generation();
  // Simulates losing the context; the renderer reports itself not ready until the next frame.
  renderer_->LoseContext();
  EXPECT_FALSE(renderer_->IsReady());
  // While lost, draws and captures do nothing harmful.
  renderer_->CreateLayerDrawer()->Draw(Info(c, true));
  // The next frame makes the context again; every texture comes back from its memory copy.
  EXPECT_EQ(CompareFrames(*DrawOnDevice(c), *DrawInSoftware(c), "after-loss"), "");
  // Recreating the context changes the generation and counts exactly one reset.
  EXPECT_NE(renderer_->Generation(), generation);
  EXPECT_EQ(renderer_->GetResetCount(), 1);
}

}  // namespace
}  // namespace sorbeth::test
