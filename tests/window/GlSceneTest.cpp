// The scenes of the render tests played by the engine twice, with the software renderer and with
// the OpenGL renderer in a real window (xvfb-run, Mesa's llvmpipe), compared frame by frame:
// layer modes, masks, clips, child order, turned and scaled layers, root properties, a screen
// scaled into a larger window with side margins, cross-fades and rule transitions, a resize in the
// middle of a transition, a lost context, and screenshots.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GlWindow.h"
#include "display/DisplayHarness.h"
#include "graphics/Png.h"
#include "graphics/gl/GlRenderer.h"
#include "support/SceneImages.h"

namespace sorbeth::test {
namespace {

constexpr int kSceneWidth = 64, kSceneHeight = 48;

using scene::Background;
using scene::Foreground;

uint32_t NewPicture(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(255 - y * 5) << 16 |
         static_cast<uint32_t>(x * 3 + 3) << 8 | static_cast<uint32_t>((x * y) & 0xFF);
}
uint32_t Grey(int x, int y) {
  return static_cast<uint32_t>((x * 29 + y * 41) & 0xFF);
}
uint32_t Tile(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(x * 30) << 8 | static_cast<uint32_t>(y * 30);
}

Files SceneFiles(const std::string& script) {
  auto png = [](int w, int h, ISurface::PIXEL_BITS bits, uint32_t (*pixel)(int, int)) {
    return EncodeImage(*MakeImage(w, h, bits, pixel));
  };
  return {
      {"main.iet", script},
      {"bg.png", png(kSceneWidth, kSceneHeight, ISurface::PIXEL_X8R8G8B8, Background)},
      {"new.png", png(kSceneWidth, kSceneHeight, ISurface::PIXEL_X8R8G8B8, NewPicture)},
      {"fg.png", png(10, 8, ISurface::PIXEL_A8R8G8B8, Foreground)},
      {"fgo.png", png(10, 8, ISurface::PIXEL_X8R8G8B8,
                      [](int x, int y) { return Foreground(x, y) | 0xFF000000u; })},
      {"mask.png", png(10, 8, ISurface::PIXEL_A8, Grey)},
      {"mask4.png", png(4, 4, ISurface::PIXEL_A8, Grey)},
      {"rule.png", png(10, 7, ISurface::PIXEL_A8, Grey)},
      {"side.png", png(6, 5, ISurface::PIXEL_X8R8G8B8, Tile)},
  };
}

const char* const kModes =
    "[lyc id=0 file=bg.png]"
    "[lyc id=1 file=fg.png][lyprop id=1 left=2 top=2 alpha=128]"
    "[lyc id=2 file=fg.png][lyprop id=2 left=14 top=2 layermode=add]"
    "[lyc id=3 file=fg.png][lyprop id=3 left=26 top=2 layermode=multiply alpha=200]"
    "[lyc id=4 file=fg.png][lyprop id=4 left=38 top=2 layermode=screen]"
    "[lyc id=5 file=fgo.png][lyprop id=5 left=50 top=2 alpha=60 layermode=add]"
    "[lyc id=6 file=fg.png mask=mask.png][lyprop id=6 left=2 top=14]"
    "[lyc id=7 file=fgo.png][lyprop id=7 left=14 top=14 clip=2,1,5,4]"
    "[lyc id=8 file=fg.png mask=mask4.png][lyprop id=8 left=26 top=14]"
    "[lyc id=9 file=fgo.png mask=mask.png][lyprop id=9 left=38 top=14 layermode=screen]"
    "[lyc id=g.10 file=fgo.png][lyc id=g.2 file=fg.png]"
    "[lyprop id=g.10 left=30 top=30][lyprop id=g.2 left=32 top=32]"
    "[lyc id=t file=fg.png][lyprop id=t left=46 top=28 rotate=30 xscale=150 yscale=150]"
    "[flip][stop]";

const char* const kCrossFade =
    "[lyc id=bg file=bg.png][flip][lyc id=bg file=new.png]"
    "[trans type=1 time=1000][var name=done data=1][stop]";
const char* const kRule =
    "[lyc id=bg file=bg.png][flip][lyc id=bg file=new.png]"
    "[trans type=2 time=1000 rule=rule.png vague=64][var name=done data=1]"
    "[stop]";

// The OpenGL renderer as `-renderer gl` makes it: Mesa's llvmpipe under Xvfb is used.
CAcceleratedRenderer AllowingLlvmpipe() {
  CGlRendererOptions options;
  options.allowSoftwareRasteriser = true;
  return MakeGlRenderer(options);
}

class GlScenes : public ::testing::Test {
 protected:
  void SetUp() override { SORBETH_REQUIRE_DISPLAY(); }

  // Plays `script` and captures the frame after each count of frames (of 16 ms) in `at`. With a
  // window the OpenGL renderer draws into it (the test fails when it does not start); without
  // one the software renderer draws. `step` runs before each frame with the frame's number.
  std::vector<std::unique_ptr<CSurface>> Play(
      const std::string& script, CDisplayOptions options, const std::vector<int>& at,
      CGlTestWindow* window, const std::function<void(CDisplayHarness&, int)>& step = {}) {
    options.renderWindow = window ? &window->Render() : nullptr;
    options.makeAccelerated = AllowingLlvmpipe;
    CDisplayHarness h(SceneFiles(script), options);
    std::vector<std::unique_ptr<CSurface>> frames;
    EXPECT_FALSE(h.initFailed);
    EXPECT_EQ(h.screen.IsSoftware(), window == nullptr) << h.screen.SoftwareReason();
    if (h.initFailed || h.screen.IsSoftware() != (window == nullptr) || h.Boot()) return frames;
    for (int frame = 1; frame <= at.back(); ++frame) {
      if (step) step(h, frame);
      h.Frame();
      if (std::find(at.begin(), at.end(), frame) != at.end()) frames.push_back(h.Capture());
    }
    return frames;
  }

  // The same scene with both renderers: every captured frame equal.
  void ExpectSameFrames(const std::string& name, const std::string& script,
                        const CDisplayOptions& options, const std::vector<int>& at) {
    CGlTestWindow window(options.windowWidth, options.windowHeight);
    ASSERT_TRUE(window.Created());
    auto software = Play(script, options, at, nullptr);
    auto gl = Play(script, options, at, &window);
    ASSERT_EQ(software.size(), at.size());
    ASSERT_EQ(gl.size(), at.size());
    for (size_t i = 0; i < at.size(); ++i) {
      SCOPED_TRACE(name + " frame " + std::to_string(at[i]));
      EXPECT_EQ(CompareFrames(*gl[i], *software[i], name + "-" + std::to_string(at[i])), "");
    }
  }

  static CDisplayOptions Screen(int windowWidth, int windowHeight, const std::string& ini = "") {
    CDisplayOptions options;
    options.logicalWidth = kSceneWidth, options.logicalHeight = kSceneHeight;
    options.windowWidth = windowWidth, options.windowHeight = windowHeight;
    options.extraIni = ini;
    return options;
  }
};

TEST_F(GlScenes, RenderTestScenesAreDrawnAsTheSoftwareRendererDrawsThem) {
  const struct {
    const char* name;
    const char* script;
  } scenes[] = {
      {"modes", kModes},
      {"root",
       "[lyc id=0 file=bg.png][lyc id=1 file=fgo.png][lyc id=2 file=fg.png]"
       "[lyprop id=2 xscale=-50][lyprop id=! left=3 top=2][flip][stop]"},
      {"noflip", "[lyc id=0 file=bg.png][stop]"},
      {"mirrored",
       "[lyc id=0 file=bg.png][lyc id=1 file=fg.png mask=mask.png]"
       "[lyprop id=1 left=20 top=10 rotate=-45 xscale=-120 clip=1,1,8,6][flip][stop]"},
  };
  for (const auto& scene : scenes) ExpectSameFrames(scene.name, scene.script, Screen(64, 48), {3});
}

TEST_F(GlScenes, AScreenScaledIntoALargerWindowWithSideMargins) {
  ExpectSameFrames("fit", kModes, Screen(160, 96, "SIDE_PICTURE=side.png\n"), {3});
  ExpectSameFrames("cut", kModes, Screen(150, 90, "SIDECUT=1\n"), {3});
}

TEST_F(GlScenes, TransitionsMatchFrameByFrame) {
  const std::vector<int> at = {2, 10, 25, 40, 55, 70};
  ExpectSameFrames("crossfade", kCrossFade, Screen(64, 48), at);
  ExpectSameFrames("rule", kRule, Screen(64, 48), at);
  ExpectSameFrames("hard-rule",
                   "[lyc id=bg file=bg.png][flip][lyc id=bg file=new.png]"
                   "[trans type=2 time=1000 rule=rule.png vague=0][stop]",
                   Screen(96, 72), at);
}

TEST_F(GlScenes, AResizeInTheMiddleOfATransitionKeepsItGoing) {
  // The OpenGL run starts in a 64 x 48 window, which grows to 128 x 96 before frame 21; the
  // software renderer, whose back buffer keeps its size, plays in the large window throughout.
  const std::vector<int> at = {30, 70};
  CGlTestWindow window(64, 48);
  ASSERT_TRUE(window.Created());
  bool running = false;
  std::string done;
  auto gl = Play(kRule, Screen(64, 48), at, &window, [&](CDisplayHarness& h, int frame) {
    if (frame == 21) {
      ASSERT_TRUE(window.Resize(128, 96));
      h.screen.Relayout();  // as the main window does on a new client size
      EXPECT_EQ(h.screen.GetRenderer().GetWidth(), 128);
    }
    if (frame == 30) running = h.screen.IsTransitionRunning();
    if (frame == 70) done = h.Var("done");
  });
  auto software = Play(kRule, Screen(128, 96), at, nullptr);
  ASSERT_EQ(gl.size(), 2u);
  ASSERT_EQ(software.size(), 2u);
  EXPECT_TRUE(running);
  EXPECT_EQ(done, "1");
  EXPECT_EQ(CompareFrames(*gl[0], *software[0], "resize-during"), "");
  EXPECT_EQ(CompareFrames(*gl[1], *software[1], "resize-after"), "");
}

TEST_F(GlScenes, ALostContextKeepsThePictureAndTheTransition) {
  const std::vector<int> at = {20, 21, 70};
  CGlTestWindow window(64, 48);
  ASSERT_TRUE(window.Created());
  int resets = 0;
  bool running = false;
  auto gl = Play(kCrossFade, Screen(64, 48), at, &window, [&](CDisplayHarness& h, int frame) {
    auto& selector = dynamic_cast<CGraphicRenderer&>(h.screen.GetRenderer());
    auto renderer = std::dynamic_pointer_cast<CGlRenderer>(selector.GetActiveRenderer());
    ASSERT_NE(renderer, nullptr);
    if (frame == 21) renderer->LoseContext();
    if (frame == 22) {
      resets = renderer->GetResetCount();
      running = h.screen.IsTransitionRunning();
    }
  });
  auto software = Play(kCrossFade, Screen(64, 48), at, nullptr);
  ASSERT_EQ(gl.size(), at.size());
  ASSERT_EQ(software.size(), at.size());
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(running);
  for (size_t i = 0; i < at.size(); ++i) {
    EXPECT_EQ(CompareFrames(*gl[i], *software[i], "loss-" + std::to_string(at[i])), "");
  }
}

TEST_F(GlScenes, ScreenshotsReadTheFrameBack) {
  const std::string script =
      "[lyc id=0 file=bg.png][lyc id=1 file=fg.png][lyprop id=1 left=3 top=3 rotate=10]"
      "[flip][wait time=40][takess][savess file=shot width=32 height=24][savess file=full]"
      "[stop]";
  std::string shots[2];
  CGlTestWindow window(kSceneWidth, kSceneHeight);
  ASSERT_TRUE(window.Created());
  for (int gl = 0; gl < 2; ++gl) {
    SCOPED_TRACE(gl ? "OpenGL" : "software");
    CDisplayOptions options = Screen(kSceneWidth, kSceneHeight);
    options.renderWindow = gl ? &window.Render() : nullptr;
    options.makeAccelerated = AllowingLlvmpipe;
    CDisplayHarness h(SceneFiles(script), options);
    ASSERT_FALSE(h.Boot());
    h.Frames(6);
    shots[gl] = ReadFileBytes(h.SaveDir() / "shot.png");
    // At the logical size, with nothing to scale, the screenshot is the frame itself.
    CSurface full;
    CMemoryImageStream stream(ReadFileBytes(h.SaveDir() / "full.png"));
    ASSERT_FALSE(CPng().Load(&full, stream));
    EXPECT_EQ(CompareImages(full, *h.Capture(), gl ? "full-gl" : "full-software"), "");
  }
  EXPECT_FALSE(shots[0].empty());
  EXPECT_EQ(shots[0], shots[1]);
}

}  // namespace
}  // namespace sorbeth::test
