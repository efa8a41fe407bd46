// Layer drawing of the software renderer against a memcpy of the same 1280x720 frame.
//
// The photo-like layer is a smooth colour field with grain, opaque in its middle and fading to
// transparent over a soft 96-pixel border, with fully transparent corners.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/LayerPainter.h"
#include "graphics/Surface.h"

namespace sorbeth {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The layer carries alpha. The target and background are opaque frames of the same size, so the
// memcpy baseline moves as many bytes as one full layer blend writes.
struct CFrame {
  CSurface layer, target, background;
  CFrame() {
    layer.Init(kWidth, kHeight, ISurface::PIXEL_A8R8G8B8, 0);
    target.Init(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, 0);
    background.Init(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, 0);
    // A fixed seed for the linear congruential step makes the grain the same in every run. Four
    // bits of the state minus 8 give grain from -8 to 7.
    uint32_t seed = 7;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* p = layer.GetLine(y);
      uint8_t* b = background.GetLine(y);
      for (int x = 0; x < kWidth; ++x, p += 4, b += 4) {
        seed = seed * 1103515245u + 12345u;
        const int grain = static_cast<int>((seed >> 16) & 15) - 8;
        auto channel = [&](double v) {
          return static_cast<uint8_t>(std::clamp(v + grain, 0.0, 255.0));
        };
        p[0] = channel(128 + 100 * std::sin(x * 0.01 + y * 0.003));
        p[1] = channel(128 + 90 * std::cos(y * 0.013 - x * 0.002));
        p[2] = channel(120 + 80 * std::sin((x + y) * 0.007));
        // Alpha rises with the distance to the nearest border over 96 pixels: at x = 48 in a
        // middle row, edge is 0.5 and alpha 127.
        const double edge = std::min({x, y, kWidth - 1 - x, kHeight - 1 - y}) / 96.0;
        const double corner = std::hypot(std::max(0, 200 - x), std::max(0, 200 - y)) > 200 ? 0 : 1;
        p[3] = static_cast<uint8_t>(std::clamp(edge, 0.0, 1.0) * 255 * corner);
        // The background bytes wrap every 256 pixels in x and y, and the last byte is 255.
        b[0] = static_cast<uint8_t>(x), b[1] = static_cast<uint8_t>(y), b[2] = 90, b[3] = 255;
      }
    }
  }
};

// One shared frame, built on first use, serves every benchmark in this file.
CFrame& Frame() {
  static CFrame frame;
  return frame;
}

void FrameMemcpy(benchmark::State& state) {
  CFrame& f = Frame();
  const size_t bytes = size_t(kWidth) * kHeight * 4;
  for (auto _ : state) {
    std::memcpy(f.target.GetLine(0), f.background.GetLine(0), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(FrameMemcpy)->Unit(benchmark::kMicrosecond);

// Each benchmark gets its own painter at the given SIMD level. With prepareEachTime, Invalidate
// forces the preparation step to run again on each iteration, so the rotated case times
// preparation and blending together.
void Draw(benchmark::State& state, int mode, float alpha, const CAffine& matrix,
          bool prepareEachTime, SimdLevel level) {
  CFrame& f = Frame();
  CLayerPainter painter(level);
  CLayerDrawInfo info;
  info.image = &f.layer;
  info.mode = mode;
  info.alpha = alpha;
  info.world = matrix;
  painter.Draw(f.target, info);  // first touch of the prepared surface outside the timing
  for (auto _ : state) {
    if (prepareEachTime) painter.Invalidate();
    painter.Draw(f.target, info);
    benchmark::ClobberMemory();
  }
}

// The 2 × 2 part is rotation times scale. tx and ty are chosen so that the centre (640, 360) maps
// to itself.
CAffine Rotated() {
  // 150 % and 30 degrees about the frame's centre.
  const double r = 30 * 3.14159265358979 / 180, s = 1.5;
  CAffine m;
  m.a = float(std::cos(r) * s), m.b = float(-std::sin(r) * s);
  m.c = float(std::sin(r) * s), m.d = float(std::cos(r) * s);
  const double cx = kWidth / 2.0, cy = kHeight / 2.0;
  m.tx = float(cx - (m.a * cx + m.b * cy));
  m.ty = float(cy - (m.c * cx + m.d * cy));
  return m;
}

// Levels above the detected one are skipped. Each level left gets the five blends plus the rotated
// case: 18 benchmarks on a machine with AVX2. The lambdas capture by value, since the arrays are
// local to this function.
void Register() {
  const struct {
    const char* name;
    SimdLevel level;
  } levels[] = {
      {"scalar", SimdLevel::kScalar}, {"sse2", SimdLevel::kSse2}, {"avx2", SimdLevel::kAvx2}};
  const struct {
    const char* name;
    int mode;
    float alpha;
  } blends[] = {{"normal/255", kLayerNormal, 255},
                {"normal/128", kLayerNormal, 128},
                {"add/255", kLayerAdd, 255},
                {"screen/255", kLayerScreen, 255},
                {"multiply/255", kLayerMultiply, 255}};
  for (const auto& level : levels) {
    // Relies on SimdLevel being ordered from scalar up to AVX2.
    if (level.level > DetectSimdLevel()) continue;
    for (const auto& blend : blends) {
      benchmark::RegisterBenchmark((std::string("Layer/") + blend.name + "/" + level.name).c_str(),
                                   [=](benchmark::State& s) {
                                     Draw(s, blend.mode, blend.alpha, CAffine(), false,
                                          level.level);
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(
        (std::string("Layer/rotated30-150%/prepare+blend/") + level.name).c_str(),
        [=](benchmark::State& s) { Draw(s, kLayerNormal, 255, Rotated(), true, level.level); })
        ->Unit(benchmark::kMicrosecond);
  }
}

// The comma expression runs Register during static initialisation, before the benchmark library's
// main collects the benchmarks.
const int kRegistered = (Register(), 0);

}  // namespace
}  // namespace sorbeth
