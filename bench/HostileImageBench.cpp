// Hostile images against the loaders: small files whose headers claim gigabytes (they must fail in
// well under 100 ms and 50 MB), and for comparison valid 8192 x 8192 images, which must load.
// Each benchmark also reports `peak_MB`: how far the peak resident size of a child process rose
// while it decoded the file once.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/GraphicLoader.h"
#include "graphics/Jpg.h"
#include "graphics/Png.h"
#include "graphics/Surface.h"
#include "support/HostileImages.h"
#include "support/JpegEncoder.h"
#include "support/ProcessProbes.h"

namespace {

using namespace sorbeth;

bool DecodePng(const std::string& bytes, bool wholeFile) {
  CPng png;
  png.SetReadWholeFile(wholeFile);
  CMemoryImageStream stream(bytes.data(), bytes.size());
  CSurface surface;
  return png.Load(&surface, stream);
}

bool DecodeJpeg(const std::string& bytes) {
  CMemoryImageStream stream(bytes.data(), bytes.size());
  CSurface surface;
  return CJpg().Load(&surface, stream);
}

std::string EncodeGreyJpeg(int side, bool progressive) {
  std::vector<uint8_t> grey(size_t(side) * side);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i / side / 64 + i % side / 64);
  return test::EncodeJpeg(side, side, 1, grey, progressive);
}

std::string LargePng() {
  CSurface surface;
  surface.Init(8192, 8192, ISurface::PIXEL_A8, 0);
  for (int y = 0; y < 8192; ++y) {
    for (int x = 0; x < 8192; ++x) surface.GetLine(y)[x] = uint8_t(x / 64 + y / 64);
  }
  std::string bytes;
  CPng().Save(&surface, bytes, 6);
  return bytes;
}

// Times `decode` and reports whether it failed and the peak memory of one decode.
template <class Decode>
void Run(benchmark::State& state, const std::string& bytes, Decode decode) {
  const test::CPeakMemoryRun once = test::MeasurePeakMemory([&] { return decode(bytes); });
  bool failed = false;
  for (auto _ : state) {
    failed = decode(bytes);
    benchmark::DoNotOptimize(failed);
  }
  state.counters["failed"] = failed ? 1 : 0;
  state.counters["peak_MB"] = double(once.peakGrowth) / (1 << 20);
  state.counters["file_bytes"] = double(bytes.size());
}

void BM_PngHugeTextChunkStreamed(benchmark::State& state) {
  Run(state, test::PngWithHugeTextChunk(),
      [](const std::string& b) { return DecodePng(b, false); });
}
void BM_PngHugeTextChunkWholeFile(benchmark::State& state) {
  Run(state, test::PngWithHugeTextChunk(), [](const std::string& b) { return DecodePng(b, true); });
}
void BM_PngTinyImageData(benchmark::State& state) {
  Run(state, test::PngWithTinyImageData(),
      [](const std::string& b) { return DecodePng(b, false); });
}
void BM_JpegHeaderOnly16383(benchmark::State& state) {
  Run(state, test::JpegHeaderWithoutData(16383, 16383), DecodeJpeg);
}
void BM_JpegHeaderOnly27407x9231(benchmark::State& state) {
  Run(state, test::JpegHeaderWithoutData(27407, 9231), DecodeJpeg);
}
void BM_Png8192Valid(benchmark::State& state) {
  Run(state, LargePng(), [](const std::string& b) { return DecodePng(b, false); });
}
void BM_Jpeg8192Valid(benchmark::State& state) {
  Run(state, EncodeGreyJpeg(8192, state.range(0) != 0), DecodeJpeg);
}

BENCHMARK(BM_PngHugeTextChunkStreamed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngHugeTextChunkWholeFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngTinyImageData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JpegHeaderOnly16383)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JpegHeaderOnly27407x9231)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Png8192Valid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Jpeg8192Valid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
