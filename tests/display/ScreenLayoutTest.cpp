// Mapping the logical screen onto the back buffer, the side layers and their tiled picture, the
// presentation of a fixed software frame in a resized window, and the input sampler's mapping.
#include <gtest/gtest.h>

#include "DisplayHarness.h"
#include "display/ScreenLayout.h"
#include "platform/Letterbox.h"

namespace sorbeth::test {
namespace {

struct LayoutCase {
  const char* name;
  int width, height;
  bool sideCut;
  CScreenLayout::Case layoutCase;
  float scale, offsetX, offsetY, pointerScale;
  bool sidesVisible;
  int sideWidth, sideHeight, secondLeft, secondTop;
};

const LayoutCase kLayoutCases[] = {
    {"SameSize", 800, 600, false, CScreenLayout::kIdentity, 1, 0, 0, 1, false, 0, 0, 0, 0},
    {"WideFits", 1280, 720, false, CScreenLayout::kVertical, 1.2f, 160, 0, 600.0f / 720, true, 160,
     720, 1120, 0},
    {"WideCovers", 1280, 720, true, CScreenLayout::kHorizontal, 1.6f, 0, -120, 800.0f / 1280, false,
     0, 0, 0, 0},
    {"DoubleSize", 1600, 1200, false, CScreenLayout::kEqual, 2, 0, 0, 600.0f / 1200, false, 0, 0, 0,
     0},
    {"TallFits", 800, 800, false, CScreenLayout::kHorizontal, 1, 0, 100, 1, true, 800, 100, 0, 700},
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, ScaleOffsetsSidesAndPointerScale) {
  const LayoutCase& c = GetParam();
  const CScreenLayout l = ComputeScreenLayout(c.width, c.height, 800, 600, c.sideCut);
  EXPECT_EQ(l.layoutCase, c.layoutCase);
  EXPECT_FLOAT_EQ(l.scale, c.scale);
  EXPECT_FLOAT_EQ(l.offsetX, c.offsetX);
  EXPECT_FLOAT_EQ(l.offsetY, c.offsetY);
  EXPECT_FLOAT_EQ(l.pointerScale, c.pointerScale);
  EXPECT_EQ(l.sidesVisible, c.sidesVisible);
  if (c.sidesVisible) {
    EXPECT_EQ(l.sideWidth, c.sideWidth);
    EXPECT_EQ(l.sideHeight, c.sideHeight);
    EXPECT_EQ(l.secondSideLeft, c.secondLeft);
    EXPECT_EQ(l.secondSideTop, c.secondTop);
  }
  // A logical point lands at scale * p + offset.
  float x, y;
  l.screenMatrix.Apply(100, 50, x, y);
  EXPECT_FLOAT_EQ(x, c.scale * 100 + c.offsetX);
  EXPECT_FLOAT_EQ(y, c.scale * 50 + c.offsetY);
}

INSTANTIATE_TEST_SUITE_P(Cases, Layout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Presentation, AFixedFrameIsLetterboxedInTheClientArea) {
  const CPresentation same = ComputePresentation(800, 600, 800, 600);
  EXPECT_FLOAT_EQ(same.scale, 1);
  EXPECT_EQ(same.x, 0);
  EXPECT_EQ(same.width, 800);

  const CPresentation wide = ComputePresentation(800, 600, 1280, 720);
  EXPECT_FLOAT_EQ(wide.scale, 1.2f);
  EXPECT_EQ(wide.x, 160);
  EXPECT_EQ(wide.y, 0);
  EXPECT_EQ(wide.width, 960);
  EXPECT_EQ(wide.height, 720);

  // The pointer mapping goes from client pixels through the frame to logical pixels: here the
  // frame itself holds the logical screen at 1280 x 720 with 160-pixel margins.
  const CScreenLayout layout = ComputeScreenLayout(1280, 720, 800, 600, false);
  const CPointerMapping m = ComputePointerMapping(layout, ComputePresentation(1280, 720, 640, 360));
  // Client (320, 180) is the frame's centre (640, 360), the logical centre (400, 300).
  EXPECT_NEAR((320 - m.offsetX) * m.scale, 400, 1e-3);
  EXPECT_NEAR((180 - m.offsetY) * m.scale, 300, 1e-3);
}

// The presentation is the rectangle the window draws into: the pointer on the last drawn column
// and row maps inside the frame.
TEST(Presentation, TheRectangleIsTheWindowsLetterbox) {
  const struct {
    int clientWidth, clientHeight;
  } clients[] = {{1001, 700}, {1000, 701}, {333, 777}, {1279, 719}};
  for (const auto& c : clients) {
    const CPresentation p = ComputePresentation(800, 600, c.clientWidth, c.clientHeight);
    const PixelRect r = LetterboxRect({800, 600}, {c.clientWidth, c.clientHeight});
    EXPECT_EQ((PixelRect{p.x, p.y, p.width, p.height}), r) << c.clientWidth;
    const float lastX = (p.x + p.width - 1 - p.x) / p.scale;
    const float lastY = (p.y + p.height - 1 - p.y) / p.scale;
    EXPECT_LT(lastX, 800.0f) << c.clientWidth;
    EXPECT_LT(lastY, 600.0f) << c.clientWidth;
    // ... and within the two client pixels that the truncation of the rectangle may lose.
    EXPECT_GE(lastX, 800.0f - 2.0f / p.scale) << c.clientWidth;
    EXPECT_GE(lastY, 600.0f - 2.0f / p.scale) << c.clientWidth;
  }
}

TEST(ScreenContext, SideLayersShowTheTiledPictureInBothMargins) {
  // A 64 x 64 picture whose pixel value encodes its own row and column.
  const auto picture = MakeImage(64, 64, ISurface::PIXEL_X8R8G8B8, [](int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
  });
  CDisplayOptions options;
  options.windowWidth = 1280, options.windowHeight = 720;
  options.logicalWidth = 800, options.logicalHeight = 600;
  options.extraIni = "SIDE_PICTURE=side.png\n";
  CDisplayHarness h({{"main.iet", "[stop]"}, {"side.png", EncodeImage(*picture)}}, options);
  ASSERT_FALSE(h.initFailed);
  std::vector<CPointerMapping> mappings;
  h.screen.SetPointerMappingCallback([&](const CPointerMapping& m) { mappings.push_back(m); });
  ASSERT_FALSE(h.Boot());
  h.Frame();

  EXPECT_EQ(h.screen.GetSideLayer(1).GetLeft(), 1120);
  const ISurface& frame = h.BackBuffer();
  // Each margin shows the tiling from its own top-left corner: 2.5 copies of a row across 160
  // pixels, rows repeating every 64.
  for (int margin : {0, 1120}) {
    for (int y : {0, 63, 64, 200, 719}) {
      for (int x : {0, 63, 64, 130, 159}) {
        const uint8_t* p = frame.GetLine(y) + (margin + x) * 4;
        EXPECT_EQ(p[0], x % 64) << margin << "," << x << "," << y;
        EXPECT_EQ(p[1], y % 64) << margin << "," << x << "," << y;
      }
    }
  }
  // The game screen between the margins is cleared.
  EXPECT_EQ(frame.GetLine(300)[640 * 4 + 1], 0);

  ASSERT_FALSE(mappings.empty());
  EXPECT_FLOAT_EQ(mappings.back().scale, 600.0f / 720);
  EXPECT_FLOAT_EQ(mappings.back().offsetX, 160);

  // A smaller client area after a resize: the software frame keeps its size and is shown scaled;
  // the pointer mapping follows.
  h.window.width = 640, h.window.height = 360;
  h.screen.Relayout();
  EXPECT_EQ(h.screen.GetLayout().layoutCase, CScreenLayout::kVertical);
  EXPECT_FLOAT_EQ(h.screen.GetPresentation().scale, 0.5f);
  EXPECT_FLOAT_EQ(mappings.back().offsetX, 80);
  EXPECT_FLOAT_EQ(mappings.back().scale, 600.0f / 360);
}

TEST(ScreenContext, SideCutDrawsNoMarginsAndScalesTheScene) {
  const auto bg = MakeImage(8, 6, ISurface::PIXEL_X8R8G8B8, [](int, int) { return 0xFF336699u; });
  CDisplayOptions options;
  options.windowWidth = 16, options.windowHeight = 9;
  options.logicalWidth = 8, options.logicalHeight = 6;
  options.extraIni = "SIDECUT=1\n";
  CDisplayHarness h(
      {{"main.iet", "[lyc id=bg file=bg.png][flip][stop]"}, {"bg.png", EncodeImage(*bg)}}, options);
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  EXPECT_FALSE(h.screen.GetSideLayer(0).IsVisible());
  EXPECT_EQ(h.screen.GetLayout().layoutCase, CScreenLayout::kHorizontal);
  // Scale 2 with the top and bottom cut off: the scene is drawn through translate(0, -1.5) then
  // scale(2, 2), exactly as a painter draws the image with that matrix into a cleared frame.
  CSurface expected;
  expected.Init(16, 9, ISurface::PIXEL_X8R8G8B8, 0);
  CLayerDrawInfo info;
  info.image = bg.get();
  info.world = CAffine{2, 0, 0, 0, 2, -1.5f};
  CLayerPainter().Draw(expected, info);
  EXPECT_EQ(CompareImages(h.BackBuffer(), expected, "sidecut"), "");
  EXPECT_NE(h.BackBuffer().GetLine(0)[4 * 4], 0);  // the cut-off rows reach the top edge
}

}  // namespace
}  // namespace sorbeth::test
