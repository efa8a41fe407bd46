// One frame of the picture games draw most: an opaque background and 8 straight-alpha layers, each
// as large as the screen, at 1280x720 (argument 0), 1920x1080 (1) and 3840x2160 (2); drawn by the
// software renderer and by the OpenGL renderer in the same run. The OpenGL frame is split into
// its parts: uploading the 8 images after they changed, drawing (until the device is done),
// showing the frame in the window, and reading it back (screenshots).
//
// The OpenGL benchmarks need a display: run under `xvfb-run -a -s "-screen 0 1920x1200x24"` for
// Mesa's llvmpipe, or on the desktop for the graphics hardware. Without one they report an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "graphics/LayerPainter.h"
#include "graphics/PlatformRenderWindow.h"
#include "graphics/SoftwareRenderer.h"
#include "graphics/gl/GlRenderer.h"
#include "graphics/gl/GlSurface.h"
#include "platform/sdl/SdlWindow.h"

namespace sorbeth {
namespace {

constexpr int kLayers = 8;
constexpr int kSizes[3][2] = {{1280, 720}, {1920, 1080}, {3840, 2160}};

// Smooth colours with grain, opaque in the middle and fading out over a soft border; each layer
// with its own colours.
void FillLayer(ISurface& s, int index) {
  uint32_t seed = 7 + index;
  const int width = s.GetWidth(), height = s.GetHeight();
  s.Lock();
  for (int y = 0; y < height; ++y) {
    uint8_t* p = s.GetLine(y);
    for (int x = 0; x < width; ++x, p += 4) {
      seed = seed * 1103515245u + 12345u;
      const int grain = static_cast<int>((seed >> 16) & 15) - 8;
      auto channel = [&](double v) {
        return static_cast<uint8_t>(std::clamp(v + grain, 0.0, 255.0));
      };
      p[0] = channel(128 + 100 * std::sin(x * 0.01 + y * 0.003 + index));
      p[1] = channel(128 + 90 * std::cos(y * 0.013 - x * 0.002 + index));
      p[2] = channel(120 + 80 * std::sin((x + y) * 0.007 + index));
      const double edge = std::min({x, y, width - 1 - x, height - 1 - y}) / 96.0;
      p[3] = static_cast<uint8_t>(std::clamp(edge, 0.0, 1.0) * (160 + index * 10));
    }
  }
  s.Unlock();
}

void FillBackground(ISurface& s) {
  s.Lock();
  for (int y = 0; y < s.GetHeight(); ++y) {
    uint8_t* p = s.GetLine(y);
    for (int x = 0; x < s.GetWidth(); ++x, p += 4) {
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 90, p[3] = 255;
    }
  }
  s.Unlock();
}

// The images of one frame, made by `surfaces`.
struct CScene {
  std::shared_ptr<ISurface> background;
  std::vector<std::shared_ptr<ISurface>> layers;
  CScene(ISurfaceFactory& surfaces, int width, int height) {
    background = surfaces.Create();
    background->Init(width, height, ISurface::PIXEL_X8R8G8B8, 0);
    FillBackground(*background);
    for (int i = 0; i < kLayers; ++i) {
      layers.push_back(surfaces.Create());
      layers.back()->Init(width, height, ISurface::PIXEL_A8R8G8B8, 0);
      FillLayer(*layers.back(), i);
    }
  }
};

// Draws the scene with one drawer per image.
void DrawScene(const CScene& scene, std::vector<std::unique_ptr<ILayerDrawer>>& drawers) {
  CLayerDrawInfo info;
  info.image = scene.background.get();
  drawers[0]->Draw(info);
  for (int i = 0; i < kLayers; ++i) {
    info.image = scene.layers[i].get();
    drawers[i + 1]->Draw(info);
  }
}

// The OpenGL renderer in a window of the benchmark's size, with the scene uploaded and drawn once.
struct CGlBench {
  std::unique_ptr<IWindow> window = CreateSdlWindow();
  std::unique_ptr<CPlatformRenderWindow> renderWindow;
  std::shared_ptr<CGlRenderer> renderer;
  std::unique_ptr<CScene> scene;
  std::vector<std::unique_ptr<ILayerDrawer>> drawers;
  std::string error;

  explicit CGlBench(int size, bool readInPlace = true) {
    window->SetGlCapable(true);
    if (window->Create({0, 0, kSizes[size][0], kSizes[size][1], kWindowCaption}, "benchmark")) {
      error = "no window (run under xvfb-run)";
      return;
    }
    renderWindow = std::make_unique<CPlatformRenderWindow>(*window);
    CGlRendererOptions options;
    options.vsync = false;  // the work is measured, not the display's refresh
    options.textureBarrier = readInPlace;
    options.allowSoftwareRasteriser = true;  // Mesa's llvmpipe under Xvfb is what is measured
    CAcceleratedRenderer made = MakeGlRenderer(options);
    renderer = std::static_pointer_cast<CGlRenderer>(made.renderer);
    if (renderer->Init(*renderWindow)) {
      error = renderer->GetLastError();
      return;
    }
    scene = std::make_unique<CScene>(*made.surfaces, kSizes[size][0], kSizes[size][1]);
    for (int i = 0; i <= kLayers; ++i) drawers.push_back(renderer->CreateLayerDrawer());
    DrawFrame();
  }
  ~CGlBench() {
    drawers.clear();
    scene.reset();
    renderer.reset();  // before the window it draws into
  }
  void DrawFrame() {
    renderer->RenderStart();
    DrawScene(*scene, drawers);
    renderer->Finish();
  }
};

// Skips the benchmark when the OpenGL renderer did not start.
bool Started(benchmark::State& state, const CGlBench& bench) {
  if (bench.error.empty()) return true;
  state.SkipWithError(bench.error.c_str());
  return false;
}

void SetLabel(benchmark::State& state, const std::string& renderer) {
  const int size = static_cast<int>(state.range(0));
  state.SetLabel(renderer + " " + std::to_string(kSizes[size][0]) + "x" +
                 std::to_string(kSizes[size][1]));
}

void BM_SoftwareFrame(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  auto renderer = std::make_shared<CSoftwareRenderer>();
  struct CWindow : IRenderWindow {
    int width, height;
    int GetClientWidth() const override { return width; }
    int GetClientHeight() const override { return height; }
    void PresentFrame(const ISurface&) override {}
  } window;
  window.width = kSizes[size][0], window.height = kSizes[size][1];
  renderer->Init(window);
  CSurfaceFactory surfaces;
  CScene scene(surfaces, window.width, window.height);
  std::vector<std::unique_ptr<ILayerDrawer>> drawers;
  for (int i = 0; i <= kLayers; ++i) drawers.push_back(renderer->CreateLayerDrawer());
  for (auto _ : state) {
    DrawScene(scene, drawers);
    benchmark::ClobberMemory();
  }
  SetLabel(state, "software");
}
BENCHMARK(BM_SoftwareFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Drawing the 9 layers until the device has finished them.
void BM_GlDraw(benchmark::State& state) {
  CGlBench bench(static_cast<int>(state.range(0)));
  if (!Started(state, bench)) return;
  for (auto _ : state) bench.DrawFrame();
  SetLabel(state, bench.renderer->Description());
}
BENCHMARK(BM_GlDraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same with the destination read from a copy of the covered part of the target, as on drivers
// without texture barriers.
void BM_GlDrawFromCopy(benchmark::State& state) {
  CGlBench bench(static_cast<int>(state.range(0)), false);
  if (!Started(state, bench)) return;
  for (auto _ : state) bench.DrawFrame();
  SetLabel(state, "OpenGL");
}
BENCHMARK(BM_GlDrawFromCopy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Uploading the 8 layer images after their pixels changed.
void BM_GlUpload(benchmark::State& state) {
  CGlBench bench(static_cast<int>(state.range(0)));
  if (!Started(state, bench)) return;
  for (auto _ : state) {
    for (auto& layer : bench.scene->layers) {
      layer->Lock();
      layer->Unlock();  // the memory copy counts as written: the next use uploads it
      static_cast<CGlSurface&>(*layer).Texture();
    }
    bench.renderer->Finish();
  }
  SetLabel(state, "OpenGL");
}
BENCHMARK(BM_GlUpload)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Showing a drawn frame in the window.
void BM_GlPresent(benchmark::State& state) {
  CGlBench bench(static_cast<int>(state.range(0)));
  if (!Started(state, bench)) return;
  for (auto _ : state) {
    bench.renderer->RenderEnd();
    bench.renderer->Finish();
  }
  SetLabel(state, "OpenGL");
}
BENCHMARK(BM_GlPresent)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Reading the frame back, as a screenshot does.
void BM_GlReadBack(benchmark::State& state) {
  CGlBench bench(static_cast<int>(state.range(0)));
  if (!Started(state, bench)) return;
  CSurface shot;
  for (auto _ : state) {
    bench.renderer->CaptureScreen(shot);
    benchmark::ClobberMemory();
  }
  SetLabel(state, "OpenGL");
}
BENCHMARK(BM_GlReadBack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorbeth
