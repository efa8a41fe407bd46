/*
 * Checks the drawing basics: how a CSurface reports its size and pixel layout for each format,
 * what a surface without pixels answers, and how CRect keeps its edges and size consistent. It
 * also checks how CGraphicRenderer activates the first of its renderers that initialises, and how
 * CSoftwareRenderer draws into its back buffer or a chosen target and presents to a window.
 * Renderer choice is checked last: the command line is read before system.ini, and the software
 * renderer is kept as the last fallback. Init and SelectRenderer return false on success
 * throughout.
 */
#include <gtest/gtest.h>

#include "base/DynamicVariables.h"
#include "display/ScreenContext.h"
#include "graphics/GraphicRenderer.h"
#include "graphics/RendererSelection.h"
#include "graphics/SoftwareRenderer.h"
#include "graphics/Surface.h"

namespace sorbeth {
namespace {

// With width 7 and height 3, pitch is 7 × bytes per pixel and the buffer is 21 × bytes per pixel,
// so A8 gives 7 and 21 and both 32-bit formats give 28 and 84; consecutive lines are exactly one
// pitch apart.
TEST(Surface, FormatsGiveBytesPerPixelPitchAndBufferSize) {
  struct Case {
    ISurface::PIXEL_BITS bits;
    int bpp;
  } cases[] = {
      {ISurface::PIXEL_A8, 1}, {ISurface::PIXEL_X8R8G8B8, 4}, {ISurface::PIXEL_A8R8G8B8, 4}};
  for (const Case& c : cases) {
    CSurface s;
    ASSERT_FALSE(s.Init(7, 3, c.bits, 0));
    EXPECT_EQ(s.GetPixelBits(), c.bits);
    EXPECT_EQ(s.GetBytesPerPixel(), c.bpp);
    EXPECT_EQ(s.GetPitch(), 7 * c.bpp);
    EXPECT_EQ(s.GetBufferSize(), 21 * c.bpp);
    EXPECT_EQ(s.GetLine(1) - s.GetLine(0), 7 * c.bpp);
  }
}

// A default surface is empty but already reports A8R8G8B8; GetLine gives null and GetPixel gives
// -1 whenever there is no buffer.
TEST(Surface, NewAndFailedSurfacesHaveNoPixels) {
  CSurface fresh;
  EXPECT_EQ(fresh.GetWidth(), 0);
  EXPECT_EQ(fresh.GetPixelBits(), ISurface::PIXEL_A8R8G8B8);
  EXPECT_EQ(fresh.GetLine(0), nullptr);
  EXPECT_EQ(fresh.GetPixel(CPoint(0, 0)), -1);

  CSurface s;
  ASSERT_FALSE(s.Init(4, 4, ISurface::PIXEL_A8R8G8B8, 0));
  // A failed Init drops the pixels the earlier successful Init made, so the surface is left with
  // no buffer.
  EXPECT_TRUE(s.Init(4, 4, static_cast<ISurface::PIXEL_BITS>(3), 0));  // unknown format
  EXPECT_EQ(s.GetLine(0), nullptr);
  EXPECT_EQ(s.GetPixel(CPoint(0, 0)), -1);
  EXPECT_TRUE(s.Init(-1, 4, ISurface::PIXEL_A8, 0));
  // More than 1 GiB of pixels is refused before anything is allocated.
  EXPECT_TRUE(s.Init(32768, 8193, ISurface::PIXEL_A8R8G8B8, 0));
  EXPECT_EQ(s.GetWidth(), 0);
  s.Fill(5);  // no pixels: nothing to do, no crash
}

TEST(Surface, PixelsFillAndClear) {
  CSurface s;
  ASSERT_FALSE(s.Init(3, 2, ISurface::PIXEL_A8R8G8B8, 0));
  EXPECT_EQ(s.GetPixel(CPoint(2, 1)), 0);  // a new buffer is zero
  s.Fill(0x11223344);
  const uint8_t* row = s.GetLine(1);
  EXPECT_EQ(row[8], 0x44);  // B, G, R, A in memory
  EXPECT_EQ(row[11], 0x11);
  EXPECT_EQ(s.GetPixel(CPoint(2, 1)), 0x11223344);
  EXPECT_EQ(s.GetPixel(CPoint(3, 1)), -1);  // outside
  EXPECT_EQ(s.GetLine(2), nullptr);
  s.Clear();
  EXPECT_EQ(s.GetPixel(CPoint(0, 0)), 0);

  CSurface a8;
  ASSERT_FALSE(a8.Init(5, 1, ISurface::PIXEL_A8, 0));
  // An A8 surface stores only the low byte of the fill value, so 0x1FF is stored as 0xFF.
  a8.Fill(0x1FF);
  EXPECT_EQ(a8.GetPixel(CPoint(4, 0)), 0xFF);
}

// Init, a write between Lock and Unlock, and Fill each give a new revision, and a fresh surface's
// revision differs from this one's current revision.
TEST(Surface, RevisionChangesWithEveryWrite) {
  CSurface s;
  const uint64_t r0 = s.GetRevision();
  s.Init(2, 2, ISurface::PIXEL_A8, 0);
  const uint64_t r1 = s.GetRevision();
  s.Lock();
  s.GetLine(0)[0] = 1;
  s.Unlock();
  const uint64_t r2 = s.GetRevision();
  s.Fill(3);
  EXPECT_NE(r0, r1);
  EXPECT_NE(r1, r2);
  EXPECT_NE(r2, s.GetRevision());
  CSurface other;
  EXPECT_NE(other.GetRevision(), s.GetRevision());
}

// The rectangle is x, y, width, height with inclusive edges: right is 10 + 5 - 1 = 14 and bottom
// is 20 + 4 - 1 = 23.
TEST(Rect, EdgesAndSizesStayInStep) {
  CRect r(10, 20, 5, 4);
  EXPECT_EQ(r.GetRight(), 14);
  EXPECT_EQ(r.GetBottom(), 23);
  EXPECT_EQ(CRect::FromEdges(10, 20, 14, 23), r);
  r.SetX(12);  // keeps the size
  EXPECT_EQ(r.GetRight(), 16);
  // With the right edge held at 16, moving x to 10 gives a width of 16 - 10 + 1 = 7.
  r.SetX(10, CRect::kKeepOppositeEdge);
  EXPECT_EQ(r.GetWidth(), 7);
  // With the top held at 20, the height becomes 30 - 20 + 1 = 11.
  r.SetBottom(30);  // keeps the top
  EXPECT_EQ(r.GetHeight(), 11);
  // With the height held at 11, a bottom of 40 puts the top at 40 - 11 + 1 = 30.
  r.SetBottom(40, CRect::kKeepSize);
  EXPECT_EQ(r.GetY(), 30);
}

class CFakeWindow : public IRenderWindow {
 public:
  CFakeWindow(int w, int h) : w_(w), h_(h) {}
  int GetClientWidth() const override { return w_; }
  int GetClientHeight() const override { return h_; }
  void PresentFrame(const ISurface& frame) override {
    ++presented;
    firstPixel = frame.GetPixel(CPoint(0, 0));
  }
  int presented = 0;
  int firstPixel = 0;

 private:
  int w_, h_;
};

class CFakeRenderer : public IGraphicRenderer {
 public:
  explicit CFakeRenderer(bool fails) : fails_(fails) {}
  bool Init(IRenderWindow&) override { return fails_; }
  void RenderStart() override {}
  void RenderEnd() override {}
  void Clear() override {}
  int GetWidth() const override { return 11; }
  int GetHeight() const override { return 12; }
  ISurface* GetRenderTarget() const override { return nullptr; }
  void SetRenderTarget(ISurface*) override {}
  void CaptureScreen(ISurface&) override {}
  std::string GetLastError() const override { return fails_ ? "no device" : ""; }

 private:
  bool fails_;
};

class CFakeLayerFactory : public ILayerFactory {
 public:
  std::shared_ptr<ILayer> Create() override { return nullptr; }
};

TEST(GraphicRenderer, AddsEachRendererOnceAndActivatesTheFirstThatInitialises) {
  CGraphicRenderer selector;
  auto failing = std::make_shared<CFakeRenderer>(true);
  auto working = std::make_shared<CFakeRenderer>(false);
  auto layers = std::make_shared<CFakeLayerFactory>();
  auto surfaces = std::make_shared<CSurfaceFactory>();
  // A renderer without a layer factory is refused; this call returns true.
  EXPECT_TRUE(selector.AddRenderer(failing, nullptr, surfaces));
  EXPECT_FALSE(selector.AddRenderer(failing, layers, surfaces));
  EXPECT_FALSE(selector.AddRenderer(failing, layers, surfaces));  // already listed: kept once
  EXPECT_FALSE(selector.AddRenderer(working, layers, surfaces));

  // Before Init no renderer is active, so the selector reports index -1, width 0 and no surface
  // factory.
  EXPECT_EQ(selector.GetActiveIndex(), -1);
  EXPECT_EQ(selector.GetWidth(), 0);
  EXPECT_EQ(selector.GetSurfaceFactory(), nullptr);
  CFakeWindow window(4, 4);
  EXPECT_FALSE(selector.Init(window));
  // `failing` is tried first and fails, so `working`, the second entry, becomes active, and the
  // selector takes its size and surface factory from it.
  EXPECT_EQ(selector.GetActiveIndex(), 1);  // one entry for `failing`, then `working`
  EXPECT_EQ(selector.GetActiveRenderer(), working);
  EXPECT_EQ(selector.GetWidth(), 11);
  EXPECT_EQ(selector.GetSurfaceFactory(), surfaces);

  CGraphicRenderer allFail;
  allFail.AddRenderer(failing, layers, surfaces);
  // When no renderer initialises, Init returns true and the last error comes from the renderer
  // that failed.
  EXPECT_TRUE(allFail.Init(window));
  EXPECT_EQ(allFail.GetLastError(), "no device");
}

TEST(SoftwareRenderer, ClearsCapturesAndPresentsItsOwnFrame) {
  CFakeWindow window(6, 3);
  CSoftwareRenderer renderer;
  // The back buffer is sized from the window's client area, 6 × 3.
  ASSERT_FALSE(renderer.Init(window));
  EXPECT_EQ(renderer.GetWidth(), 6);
  EXPECT_EQ(renderer.GetHeight(), 3);
  renderer.GetBackBuffer().Fill(0x7F010203);

  CSurface target;
  target.Init(2, 2, ISurface::PIXEL_X8R8G8B8, ISurface::kRenderTarget);
  renderer.SetRenderTarget(&target);
  // A render target replaces the back buffer as the draw surface; passing null returns drawing to
  // the back buffer.
  EXPECT_EQ(&renderer.GetDrawSurface(), &target);
  renderer.SetRenderTarget(nullptr);
  EXPECT_EQ(&renderer.GetDrawSurface(), &renderer.GetBackBuffer());

  CSurface shot;
  // The capture is an X8R8G8B8 copy of the back buffer at the window's size, so its bottom-right
  // pixel (5, 2) keeps the fill value.
  renderer.CaptureScreen(shot);
  EXPECT_EQ(shot.GetPixelBits(), ISurface::PIXEL_X8R8G8B8);
  EXPECT_EQ(shot.GetWidth(), 6);
  EXPECT_EQ(shot.GetPixel(CPoint(5, 2)), 0x7F010203);

  // One RenderStart and RenderEnd pair presents the back buffer to the window once.
  renderer.RenderStart();
  renderer.RenderEnd();
  EXPECT_EQ(window.presented, 1);
  EXPECT_EQ(window.firstPixel, 0x7F010203);

  renderer.SetRenderTarget(&target);
  renderer.Clear();  // back to the back buffer, cleared to 0
  EXPECT_EQ(renderer.GetRenderTarget(), nullptr);
  EXPECT_EQ(renderer.GetBackBuffer().GetPixel(CPoint(3, 1)), 0);
}

// forceSoftware is set when either the switch argument or the ini.ForceSoftwareRender setting is
// true.
TEST(RendererSelection, SoftwareRendererIsAddedLastAndForcedBySwitchOrSetting) {
  CDynamicVariables::Instance().SetBool("ini.ForceSoftwareRender", false);
  EXPECT_FALSE(CScreenSetup::FromConfiguration(false).forceSoftware);
  EXPECT_TRUE(CScreenSetup::FromConfiguration(true).forceSoftware);
  CDynamicVariables::Instance().SetBool("ini.ForceSoftwareRender", true);
  EXPECT_TRUE(CScreenSetup::FromConfiguration(false).forceSoftware);
  // The variables instance is process-wide, so it is shut down before the selection part of this
  // test.
  CDynamicVariables::Shutdown();

  CFakeWindow window(8, 6);
  int acceleratedMade = 0;
  CRendererMakers makers;
  // Counts how many times the accelerated renderer is built; the one it builds always fails to
  // initialise.
  makers.makeAccelerated = [&] {
    ++acceleratedMade;
    return CAcceleratedRenderer{std::make_shared<CFakeRenderer>(true),
                                std::make_shared<CSurfaceFactory>()};
  };
  makers.makeLayerFactory = [](const std::shared_ptr<IGraphicRenderer>&) {
    return std::make_shared<CFakeLayerFactory>();
  };
  CRendererSelection selection;
  // The accelerated renderer is built and tried first and fails, so the software renderer, added
  // after it at index 1, becomes active; the failure's "no device" becomes the reason and the
  // width comes from the 8-wide window.
  ASSERT_FALSE(SelectRenderer(false, "", window, makers, selection));
  EXPECT_EQ(acceleratedMade, 1);
  EXPECT_EQ(selection.renderer->GetActiveIndex(), 1);  // the accelerated one failed
  EXPECT_TRUE(selection.software);
  EXPECT_EQ(selection.softwareReason, "no device");
  EXPECT_EQ(selection.renderer->GetWidth(), 8);

  // When software is forced, the accelerated renderer is never built, the software renderer is the
  // only entry (index 0), and the given text is kept as the reason.
  ASSERT_FALSE(SelectRenderer(true, "the -fsr switch", window, makers, selection));
  EXPECT_EQ(acceleratedMade, 1);  // forced: not even made
  EXPECT_EQ(selection.renderer->GetActiveIndex(), 0);
  EXPECT_TRUE(selection.software);
  EXPECT_EQ(selection.softwareReason, "the -fsr switch");
}

// Each row gives the -fsr switch, the -renderer switch, FORCE_SOFTWARE_RENDER, RENDERER and the
// expected result. -fsr overrides `-renderer gl`; a recognised -renderer value overrides both ini
// settings; values are matched regardless of case ("GL", "Software"). An unknown value changes
// nothing except the reason.
TEST(RendererSelection, CommandLineDecidesBeforeSystemIni) {
  const struct {
    bool fsr;
    const char* rendererSwitch;
    bool iniForce;
    const char* iniRenderer;
    bool software;
    bool glRequested;
    const char* reason;
  } cases[] = {
      {false, "", false, "", false, false, ""},
      {true, "gl", false, "", true, false, "the -fsr switch"},
      {false, "software", false, "gl", true, false, "the -renderer software switch"},
      {false, "GL", true, "software", false, true, ""},
      {false, "", true, "", true, false, "FORCE_SOFTWARE_RENDER in system.ini"},
      {false, "", false, "Software", true, false, "RENDERER=software in system.ini"},
      {false, "", false, "gl", false, true, ""},
      {false, "vulkan", false, "", false, false, "unknown -renderer vulkan ignored"},
      {false, "", false, "d3d", false, false, "unknown RENDERER=d3d ignored"},
  };
  for (const auto& c : cases) {
    const CRendererChoice choice =
        ChooseRenderer(c.fsr, c.rendererSwitch, c.iniForce, c.iniRenderer);
    EXPECT_EQ(choice.forceSoftware, c.software) << c.rendererSwitch << "/" << c.iniRenderer;
    EXPECT_EQ(choice.glRequested, c.glRequested) << c.rendererSwitch << "/" << c.iniRenderer;
    EXPECT_EQ(choice.reason, c.reason) << c.rendererSwitch << "/" << c.iniRenderer;
  }
}

}  // namespace
}  // namespace sorbeth
