// One frame of a running transition over a 1280x720 screen: the overlay drawn over the frame, with
// the mask computed from the rule for a new threshold (rule transition) or at a new opacity
// (cross-fade). The back page was captured before the timing starts, as it is once per transition.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "display/Layer.h"
#include "display/RuleMask.h"
#include "display/ScreenTransition.h"
#include "display/SorbethLayer.h"
#include "graphics/SoftwareRenderer.h"

namespace sorbeth {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// A window of the fixed screen size whose PresentFrame does nothing, so each drawn frame stays in
// the renderer's back buffer.
class CWindow : public IRenderWindow {
 public:
  int GetClientWidth() const override { return kWidth; }
  int GetClientHeight() const override { return kHeight; }
  void PresentFrame(const ISurface&) override {}
};

// Everything one transition frame needs: the software renderer bound to that window, a transition
// over the full screen, a root group holding one opaque picture layer, and an A8 rule image of the
// screen's size.
struct CScene {
  CWindow window;
  CPointerState pointer;
  std::shared_ptr<CSoftwareRenderer> renderer = std::make_shared<CSoftwareRenderer>();
  CSurfaceFactory surfaces;
  std::unique_ptr<CScreenTransition> transition;
  CSorbethLayer::Ptr root = CSorbethLayer::MakeGroupNode();
  CSurface rule;

  CScene() {
    renderer->Init(window);
    CLayerFactory layers(renderer, &pointer);
    transition = std::make_unique<CScreenTransition>(*renderer, layers, surfaces, kWidth, kHeight);
    auto picture = std::make_shared<CSurface>();
    picture->Init(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, 0);
    rule.Init(kWidth, kHeight, ISurface::PIXEL_A8, 0);
    uint32_t seed = 11;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* p = picture->GetLine(y);
      uint8_t* r = rule.GetLine(y);
      for (int x = 0; x < kWidth; ++x, p += 4) {
        // The rule value is the x share of 255, plus the y share of 64, plus the seed's top 4 bits
        // (0 to 15); at x = 640, y = 360 that is 127 + 32 + noise, so 159 to 174.
        seed = seed * 1103515245u + 12345u;
        p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 200, p[3] = 255;
        // A diagonal wipe with noise: every grey level is in use.
        r[x] = static_cast<uint8_t>((x * 255 / kWidth + y * 64 / kHeight + (seed >> 28)) & 0xFF);
      }
    }
    auto layer = layers.Create();
    layer->SetImage(picture);
    root->SetChild("bg", CSorbethLayer::MakeImageNode(layer));
    renderer->GetBackBuffer().Fill(static_cast<int>(0xFF204060u));
  }
};

void BM_RuleTransitionFrame(benchmark::State& state) {
  CScene scene;
  const int vague = static_cast<int>(state.range(0));
  scene.transition->BeginRule(scene.rule, vague);
  scene.transition->Draw(CMatrix2D(), *scene.root);  // the capture of the back page
  // The threshold sweeps from -vague to 255 + vague in steps of 3 and starts over; with vague 0 it
  // goes 0, 3, …, 255 and then back to 0.
  int threshold = -vague;
  for (auto _ : state) {
    threshold = threshold >= 255 + vague ? -vague : threshold + 3;
    scene.transition->SetThreshold(threshold);
    scene.transition->Draw(CMatrix2D(), *scene.root);
  }
  // Reading one back-buffer pixel keeps the drawn frames from being treated as unused.
  benchmark::DoNotOptimize(scene.renderer->GetBackBuffer().GetLine(0)[0]);
  // Items are pixels, 1280 × 720 = 921600 per frame.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
// The argument is the vague width passed to BeginRule; 9 repetitions show the spread between runs.
BENCHMARK(BM_RuleTransitionFrame)->Arg(0)->Arg(64)->Unit(benchmark::kMillisecond)->Repetitions(9);

void BM_CrossFadeFrame(benchmark::State& state) {
  CScene scene;
  scene.transition->BeginCrossFade();
  scene.transition->Draw(CMatrix2D(), *scene.root);
  int alpha = 0;
  for (auto _ : state) {
    // The opacity steps by 3 in each frame and wraps to 1, so consecutive frames never set the
    // same opacity.
    alpha = alpha >= 254 ? 1 : alpha + 3;
    scene.transition->SetOverlayAlpha(alpha);
    scene.transition->Draw(CMatrix2D(), *scene.root);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMillisecond)->Repetitions(9);

void BM_RuleMask(benchmark::State& state) {
  CScene scene;
  CSurface mask;
  mask.Init(kWidth, kHeight, ISurface::PIXEL_A8, 0);
  RuleMaskTable table;
  int threshold = -64;
  for (auto _ : state) {
    // The same sweep as a rule transition with vague 64; the table is rebuilt once per frame and
    // then applied to every row of the rule.
    threshold = threshold >= 319 ? -64 : threshold + 3;
    BuildRuleMaskTable(threshold, 64, table);
    for (int y = 0; y < kHeight; ++y) {
      ApplyRuleMaskRow(scene.rule.GetLine(y), mask.GetLine(y), kWidth, 1, table);
    }
    benchmark::DoNotOptimize(mask.GetLine(0)[0]);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_RuleMask)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorbeth
