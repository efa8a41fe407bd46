// Screen transitions on a real screen context with the software renderer and a virtual clock:
// frames of a cross-fade and of a rule transition checked byte for byte against the blend
// formulas, the rule mask, the end of a transition (tween, click, skipping, `flip`, a second
// `trans`), the deferred layer clicks, the capture of an animating back page, and the fade of a
// restart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "DisplayHarness.h"
#include "display/RuleMask.h"
#include "display/ScreenTransition.h"
#include "tags/display/LayerTags.h"

namespace sorbeth::test {
namespace {

constexpr int kSceneWidth = 32, kSceneHeight = 24;

uint32_t OldPixel(int x, int y) {
  return 0xFF000000u | (x * 8) << 16 | (y * 10) << 8 | ((x + y) * 5);
}
uint32_t NewPixel(int x, int y) {
  return 0xFF000000u | (255 - y * 9) << 16 | (x * 7 + 3) << 8 | ((x * y) & 0xFF);
}
// A 10 x 7 rule, so that tiling over 32 x 24 cuts the last copy in both directions.
uint32_t RulePixel(int x, int y) {
  return (x * 29 + y * 41) & 0xFF;
}

Files TransitionFiles(const std::string& script) {
  return {{"main.iet", script},
          {"old.png", EncodeImage(*MakeImage(kSceneWidth, kSceneHeight, ISurface::PIXEL_X8R8G8B8, OldPixel))},
          {"new.png", EncodeImage(*MakeImage(kSceneWidth, kSceneHeight, ISurface::PIXEL_X8R8G8B8, NewPixel))},
          {"rule.png", EncodeImage(*MakeImage(10, 7, ISurface::PIXEL_A8, RulePixel))},
          {"red.png", EncodeImage(*MakeImage(4, 4, ISurface::PIXEL_X8R8G8B8,
                                             [](int, int) { return 0xFFFF0000u; }))}};
}

// The old picture on the front page, the new one prepared on the back page, then `script`.
Files PreparedTransition(const std::string& script) {
  return TransitionFiles("[lyc id=bg file=old.png][flip][lyc id=bg file=new.png]" + script);
}

uint8_t Channel(uint32_t pixel, int channel) {
  return static_cast<uint8_t>(pixel >> (8 * channel));
}

// The frame every pixel of which is `blend(old channel, new channel, x, y)`.
template <class F>
std::unique_ptr<CSurface> ExpectedFrame(F blend) {
  return MakeImage(kSceneWidth, kSceneHeight, ISurface::PIXEL_X8R8G8B8, [&](int x, int y) {
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      const int d = Channel(OldPixel(x, y), c), s = Channel(NewPixel(x, y), c);
      out |= static_cast<uint32_t>(blend(d, s, x, y)) << (8 * c);
    }
    return out;
  });
}

std::unique_ptr<CSurface> Picture(uint32_t (*pixel)(int, int)) {
  return MakeImage(kSceneWidth, kSceneHeight, ISurface::PIXEL_X8R8G8B8, pixel);
}

TEST(Transition, CrossFadeFrameAtItsMidpoint) {
  CDisplayHarness h(PreparedTransition("[trans type=1 time=1000][var name=done data=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  EXPECT_EQ(h.engine->State(), Transition);
  EXPECT_EQ(CompareImages(h.BackBuffer(), *Picture(OldPixel), "crossfade-start"), "");
  h.Frame(1);
  h.Frame(500);
  // Overlay opacity 127 (127.5 truncated) over the old picture: d + (o * (s - d) >> 8).
  EXPECT_EQ(CompareImages(h.BackBuffer(), *ExpectedFrame([](int d, int s, int, int) {
                            return d + ((127 * (s - d)) >> 8);
                          }),
                          "crossfade-midpoint"),
            "");
  EXPECT_EQ(h.Var("done"), "<absent>");
  h.Frame(500);
  EXPECT_EQ(h.Var("done"), "1");
  EXPECT_FALSE(h.screen.GetTransition()->IsRunning());
  EXPECT_EQ(CompareImages(h.BackBuffer(), *Picture(NewPixel), "crossfade-end"), "");
}

TEST(Transition, RuleFrameWithSoftEdgeAtItsMidpoint) {
  CDisplayHarness h(PreparedTransition(
      "[trans type=2 time=1000 rule=rule.png vague=64][var name=done data=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  EXPECT_EQ(CompareImages(h.BackBuffer(), *Picture(OldPixel), "rule-start"), "");
  h.Frame(1);
  h.Frame(500);
  // Threshold -64 + 383 / 2 = 127 (truncated): rule values up to 63 show the new picture, from
  // 191 on the old one, and between them the mask falls by 256 / 128 per grey level.
  ASSERT_EQ(h.screen.GetTransition()->GetThreshold(), 127);
  auto mask = [](int r) {
    const int lo = 127 - 64, hi = 127 + 64;
    if (r <= lo) return 255;
    if (r >= hi) return 0;
    return static_cast<int>(std::floor(static_cast<float>(hi - r) * (256.0f / 128.0f)));
  };
  const auto expected = ExpectedFrame([&](int d, int s, int x, int y) {
    const int a = (255 * (mask(RulePixel(x % 10, y % 7)) + 1)) >> 8;
    return a == 0 ? d : d + (((s - d) * a) >> 8);
  });
  EXPECT_EQ(CompareImages(h.BackBuffer(), *expected, "rule-midpoint"), "");
  h.Frame(500);
  EXPECT_EQ(h.Var("done"), "1");
  EXPECT_EQ(CompareImages(h.BackBuffer(), *Picture(NewPixel), "rule-end"), "");
}

TEST(Transition, RuleMaskValues) {
  struct Case {
    int threshold, vague;
    std::vector<std::pair<int, int>> values;  // rule value, mask value
  };
  const Case cases[] = {
      // A hard edge: strict grey order.
      {100, 0, {{0, 255}, {100, 255}, {101, 0}, {255, 0}}},
      // The factor 256 / 6 in single precision is 42.666668.
      {100, 3, {{97, 255}, {98, 213}, {100, 128}, {102, 42}, {103, 0}}},
      {-64, 64, {{0, 0}, {255, 0}}},
      {255 + 64, 64, {{255, 255}, {0, 255}}},
      {10, 64, {{0, 148}, {9, 130}, {73, 2}, {74, 0}}},
      // A negative soft edge never blends.
      {100, -5, {{0, 255}, {104, 255}, {105, 255}, {106, 0}}},
      // Extreme settings stay inside the arithmetic.
      {INT32_MAX - 255, INT32_MAX - 255, {{0, 255}, {255, 255}}},
  };
  for (const Case& c : cases) {
    for (auto [r, m] : c.values) {
      EXPECT_EQ(RuleMaskValue(r, c.threshold, c.vague), m)
          << "r " << r << " threshold " << c.threshold << " vague " << c.vague;
    }
  }
}

TEST(Transition, ClickSkippingAndInputDecideWhetherItIsCutShort) {
  struct Case {
    const char* input;
    bool skipping, click, cut;
  };
  const Case cases[] = {
      {"", false, true, true},         {"", true, false, true},
      {"input=1", false, true, true},  {"input=0", false, true, false},
      {"input=0", true, false, false}, {"input=2", true, false, true},
      {"input=2", false, true, false},
  };
  for (const Case& c : cases) {
    const std::string label =
        std::string(c.input) + (c.skipping ? " skipping" : "") + (c.click ? " click" : "");
    CDisplayHarness h(PreparedTransition(std::string("[trans type=1 time=1000 ") + c.input +
                                         "][var name=done data=1][stop]"));
    ASSERT_FALSE(h.Boot());
    if (c.skipping) {
      h.keys.down = {17};
      h.engine->SetControlSkip(true, true);
    }
    h.Frame(1);
    ASSERT_EQ(h.engine->State(), Transition) << label;
    h.Frame(100);
    if (c.click) h.keys.triggered = {13};
    h.Frame(100);
    EXPECT_EQ(h.engine->State() != Transition, c.cut) << label;
    EXPECT_EQ(h.Var("done"), c.cut ? "1" : "<absent>") << label;
    EXPECT_EQ(h.Var("s.clickskip"), c.cut ? "1" : "<absent>") << label;
    if (c.cut) {
      // The new picture shows at once.
      EXPECT_EQ(CompareImages(h.BackBuffer(), *Picture(NewPixel), "cut"), "") << label;
    } else {
      h.keys.down.clear();
      h.Frame(900);
      EXPECT_EQ(h.Var("done"), "1") << label;
    }
  }
}

TEST(Transition, InstantFlipAndZeroTime) {
  CDisplayHarness h(PreparedTransition(
      "[trans type=0][var name=a data=1][lyc id=bg file=old.png][trans type=1 time=0]"
      "[var name=b data=1][trans type=9][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  EXPECT_EQ(h.Var("a"), "1");  // type 0 flips and goes on
  EXPECT_EQ(h.engine->State(), Transition);
  EXPECT_EQ(CompareImages(h.BackBuffer(), *Picture(NewPixel), "instant"), "");
  // A zero time ends at the tween's first update: the next frame.
  h.Frame(1);
  EXPECT_EQ(h.Var("b"), "1");
  EXPECT_EQ(h.engine->State(), Stopped);  // any other type does nothing
  EXPECT_EQ(CompareImages(h.BackBuffer(), *Picture(OldPixel), "zero-time"), "");
}

TEST(Transition, FlipEndsARunningTransition) {
  CDisplayHarness h(PreparedTransition("[trans type=2 rule=rule.png time=1000][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  h.Frame(100);
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 1, "flip"), false);
  EXPECT_EQ(h.engine->State(), Running);
  EXPECT_FALSE(h.screen.GetTransition()->IsRunning());
  EXPECT_EQ(h.engine->TransitionTween(), 0);
}

TEST(Transition, SecondTransReplacesTheFirstAndTheyEndWithOneFlip) {
  CDisplayHarness h(PreparedTransition("[trans type=1 time=1000][var name=done data=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  h.Frame(1);
  h.Frame(300);
  // An event handler prepares another layer and starts a rule transition.
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 2, "lyc", {{"id", "dot"}, {"file", "red.png"}}),
                    false);
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 2, "trans",
                                 {{"type", "2"}, {"rule", "rule.png"}, {"time", "1000"}}),
                    false);
  EXPECT_EQ(h.screen.GetTransition()->GetMode(), CScreenTransition::kRule);
  h.Frame(1);
  h.Frame(750);  // past the end of the first transition
  EXPECT_EQ(h.engine->State(), Transition);
  EXPECT_EQ(h.Var("done"), "<absent>");
  EXPECT_TRUE(h.screen.GetRoot()->GetFrontChildren().count("dot") == 0);
  h.Frame(250);
  EXPECT_EQ(h.engine->State(), Stopped);
  EXPECT_EQ(h.Var("done"), "1");
  EXPECT_EQ(h.screen.GetRoot()->GetFrontChildren().count("dot"), 1u);
  // Nothing flips later: a layer made now stays on the back page.
  h.engine->Execute(
      CScriptBlock(CScriptBlock::Tag, 3, "lyc", {{"id", "late"}, {"file", "red.png"}}), false);
  h.Frames(100);
  EXPECT_EQ(h.screen.GetRoot()->GetFrontChildren().count("late"), 0u);
  EXPECT_EQ(h.engine->State(), Stopped);
}

TEST(Transition, RuleImageFailuresShowNothingAndDoNotWait) {
  CDisplayHarness h(PreparedTransition(
      "[trans type=2 rule=missing.png time=100][trans type=2 rule=old.png time=100]"
      "[var name=after data=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  EXPECT_TRUE(
      h.Logged("main.iet(1): エクスターナルトランジション用のルール画像が読み込めません。"));
  EXPECT_TRUE(h.Logged(
      "main.iet(1): "
      "エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。"));
  EXPECT_EQ(h.Var("after"), "1");
  EXPECT_FALSE(h.screen.GetTransition()->IsRunning());
  EXPECT_EQ(CompareImages(h.BackBuffer(), *Picture(OldPixel), "no-rule"), "");
}

TEST(Transition, LayerClicksDuringATransitionRunAfterIt) {
  CDisplayHarness h(PreparedTransition(
      "[trans type=1 time=300 input=0][stop]\n*clicked\n[var name=clicked data=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  DispatchLayerEvent(*h.engine, kLayerClick, true,
                     CScriptBlock(CScriptBlock::Tag, 1, "setonclick",
                                  {{"file", "main.iet"}, {"label", "clicked"}}));
  EXPECT_EQ(h.engine->DeferredCommands().size(), 1u);
  h.Frame(1);
  h.Frame(299);
  EXPECT_EQ(h.Var("clicked"), "<absent>");
  h.Frame(1);
  EXPECT_EQ(h.Var("clicked"), "1");
}

TEST(Transition, AnimatingBackPageIsCapturedEveryFrame) {
  CDisplayHarness h(PreparedTransition(
      "[lyc id=dot file=red.png][lytween id=dot param=left from=0 to=16 msec=2000]"
      "[trans type=1 time=2000][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  h.Frame(1);
  auto overlayPixel = [&](int x, int y) {
    const ISurface& overlay = h.screen.GetTransition()->GetOverlayImage();
    return static_cast<uint32_t>(overlay.GetPixel(CPoint(x, y))) & 0xFFFFFF;
  };
  h.Frame(500);  // the layer is at 4
  EXPECT_EQ(overlayPixel(4, 1), 0xFF0000u);
  EXPECT_EQ(overlayPixel(8, 1), NewPixel(8, 1) & 0xFFFFFF);
  h.Frame(500);  // at 8
  EXPECT_EQ(overlayPixel(4, 1), NewPixel(4, 1) & 0xFFFFFF);
  EXPECT_EQ(overlayPixel(8, 1), 0xFF0000u);
  EXPECT_FALSE(h.screen.GetTransition()->IsCaptureDue());
}

TEST(Transition, RestartFadesInAsATransition) {
  CDisplayHarness h(TransitionFiles(
      "[if estimate=\"$done == 0\"][var name=done data=1][lyc id=bg file=old.png][flip][reset]"
      "[/if][var name=after data=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  EXPECT_EQ(h.engine->State(), Transition);
  h.Frame(1);
  CScreenTransition& transition = *h.screen.GetTransition();
  EXPECT_TRUE(transition.IsRunning());
  EXPECT_EQ(transition.GetOverlayAlpha(), 0);
  h.Frame(500);
  EXPECT_EQ(transition.GetOverlayAlpha(), 127);
  EXPECT_EQ(h.Var("after"), "<absent>");
  h.Frame(500);
  EXPECT_EQ(h.engine->State(), Stopped);
  EXPECT_EQ(h.Var("after"), "1");
  EXPECT_FALSE(transition.IsRunning());
}

// Surfaces that cannot be made in some formats (renderers without 8-bit or without any
// coverage textures).
class CLimitedSurface : public CSurface {
 public:
  explicit CLimitedSurface(bool allowArgb) : allowArgb_(allowArgb) {}
  bool Init(int width, int height, PIXEL_BITS bits, int flags) override {
    if (bits == PIXEL_A8 || (bits == PIXEL_A8R8G8B8 && !allowArgb_)) return true;
    return CSurface::Init(width, height, bits, flags);
  }

 private:
  bool allowArgb_;
};

class CLimitedSurfaceFactory : public ISurfaceFactory {
 public:
  explicit CLimitedSurfaceFactory(bool allowArgb) : allowArgb_(allowArgb) {}
  std::shared_ptr<ISurface> Create() override {
    return std::make_shared<CLimitedSurface>(allowArgb_);
  }

 private:
  bool allowArgb_;
};

// A transition drawn straight into a software renderer, the old picture below it.
struct CTransitionBench {
  explicit CTransitionBench(ISurfaceFactory& surfaces) : window(kSceneWidth, kSceneHeight) {
    renderer->Init(window);
    CLayerFactory layers(renderer, &pointer);
    transition = std::make_unique<CScreenTransition>(*renderer, layers, surfaces, kSceneWidth, kSceneHeight);
    auto layer = layers.Create();
    layer->SetImage(std::shared_ptr<ISurface>(Picture(NewPixel)));
    root->SetChild("bg", CSorbethLayer::MakeImageNode(layer));
    rule = MakeImage(10, 7, ISurface::PIXEL_A8, RulePixel);
  }
  const ISurface& DrawFrame() {
    ISurface& back = renderer->GetBackBuffer();
    const auto old = Picture(OldPixel);
    for (int y = 0; y < kSceneHeight; ++y) std::memcpy(back.GetLine(y), old->GetLine(y), kSceneWidth * 4);
    transition->Draw(CMatrix2D(), *root);
    return back;
  }
  CTestWindow window;
  CPointerState pointer;
  std::shared_ptr<CSoftwareRenderer> renderer = std::make_shared<CSoftwareRenderer>();
  std::unique_ptr<CScreenTransition> transition;
  CSorbethLayer::Ptr root = CSorbethLayer::MakeGroupNode();
  std::unique_ptr<CSurface> rule;
};

TEST(Transition, MaskSurfaceFallbacks) {
  CSurfaceFactory plain;
  CTransitionBench reference(plain);
  ASSERT_TRUE(reference.transition->HasMask());
  EXPECT_EQ(reference.transition->GetMask()->GetPixelBits(), ISurface::PIXEL_A8);
  ASSERT_EQ(reference.transition->BeginRule(*reference.rule, 20), CScreenTransition::kRule);
  reference.transition->SetThreshold(90);

  // Without 8-bit surfaces the mask goes into the alpha bytes of a 32-bit surface: same frame.
  CLimitedSurfaceFactory noCoverage(true);
  CTransitionBench argb(noCoverage);
  ASSERT_TRUE(argb.transition->HasMask());
  EXPECT_EQ(argb.transition->GetMask()->GetPixelBits(), ISurface::PIXEL_A8R8G8B8);
  ASSERT_EQ(argb.transition->BeginRule(*argb.rule, 20), CScreenTransition::kRule);
  argb.transition->SetThreshold(90);
  EXPECT_EQ(CompareImages(argb.DrawFrame(), reference.DrawFrame(), "argb-mask"), "");

  // Without any mask surface a rule transition is a cross-fade.
  CLimitedSurfaceFactory none(false);
  CTransitionBench fade(none);
  EXPECT_FALSE(fade.transition->HasMask());
  EXPECT_EQ(fade.transition->BeginRule(*fade.rule, 20), CScreenTransition::kCrossFade);
  EXPECT_EQ(fade.transition->GetMode(), CScreenTransition::kCrossFade);
  fade.transition->SetOverlayAlpha(64);
  EXPECT_EQ(CompareImages(fade.DrawFrame(), *ExpectedFrame([](int d, int s, int, int) {
                            return d + ((64 * (s - d)) >> 8);
                          }),
                          "no-mask"),
            "");
}

}  // namespace
}  // namespace sorbeth::test
