// Video: a 1280x720 H.264 movie decoded and converted to the window's pixels picture by picture
// (the target is 60 pictures a second with at most half of one core: 8.3 ms of CPU a picture), and
// ".mja" frames of 1280x720 with alpha decoded (target: under 8 ms a frame). The movie is made
// with the ffmpeg program when the benchmark starts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "file/FileByteSource.h"
#include "file/MemoryFile.h"
#include "graphics/Surface.h"
#include "platform/MovieDecoder.h"
#include "video/Mja.h"
#include "video/MjaWriter.h"

namespace {

using namespace sorbeth;

constexpr int kWidth = 1280, kHeight = 720;

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 16];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      bytes.append(buffer, got);
    }
    std::fclose(file);
  }
  return bytes;
}

// Five seconds of ffmpeg's moving test picture at 60 pictures a second, H.264 (x264's defaults).
const std::string& Movie() {
  static const std::string bytes = [] {
    const std::string path = "/tmp/sorbeth-bench-video-" + std::to_string(getpid()) + ".mp4";
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=s=1280x720:r=60:d=5 -c:v libx264 -pix_fmt "
        "yuv420p " +
        path;
    std::string out;
    if (std::system(command.c_str()) == 0) out = ReadAll(path);
    std::remove(path.c_str());
    return out;
  }();
  return bytes;
}

void BM_MovieDecodeAndConvert_1280x720_H264(benchmark::State& state) {
  if (Movie().empty()) {
    state.SkipWithError("ffmpeg could not make the movie");
    return;
  }
  CSurface window;
  window.Init(kWidth, kHeight, ISurface::PIXEL_X8R8G8B8, 0);
  std::unique_ptr<IMovieDecoder> decoder;
  std::string error;
  auto open = [&] {
    decoder = CreateMovieDecoder(error);
    return !decoder || decoder->Open(
        std::make_unique<CFileByteSource>(CMemoryFile::OpenBytes("m.mp4", Movie())), error);
  };
  if (open()) {
    state.SkipWithError(error.c_str());
    return;
  }
  decoder->DiscardSound();
  int64_t time = 0, duration = 0;
  for (auto _ : state) {
    if (decoder->DecodePicture(time, duration)) {
      state.PauseTiming();
      open();
      decoder->DiscardSound();
      state.ResumeTiming();
      decoder->DecodePicture(time, duration);
    }
    decoder->ConvertPicture(window.GetLine(0), window.GetPitch(), kWidth, kHeight);
    benchmark::DoNotOptimize(window.GetLine(0)[0]);
  }
  state.counters["pictures_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieDecodeAndConvert_1280x720_H264)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Eight frames of a photograph-like picture (gradients with noise) and a soft alpha plane.
std::string Animation() {
  CSurface picture;
  picture.Init(kWidth, kHeight, ISurface::PIXEL_A8R8G8B8, 0);
  CMjaWriter writer(30, true);
  uint32_t seed = 1;
  for (int frame = 0; frame < 8; ++frame) {
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* p = picture.GetLine(y);
      for (int x = 0; x < kWidth; ++x, p += 4) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = int(seed >> 28);
        p[0] = uint8_t((x / 5 + frame * 9 + noise) & 0xFF);
        p[1] = uint8_t((y / 3 + noise) & 0xFF);
        p[2] = uint8_t(((x + y) / 8 + frame * 20) & 0xFF);
        const double d = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0) / (kHeight / 2.0);
        p[3] = uint8_t(255 * std::max(0.0, std::min(1.0, 1.5 - d)));
      }
    }
    writer.AddPicture(picture, 90);
  }
  return writer.Bytes();
}

void BM_MjaFrame_1280x720_Alpha(benchmark::State& state) {
  static const std::string bytes = Animation();
  auto surface = std::make_shared<CSurface>();
  CMja mja;
  if (mja.Open(surface, CMemoryFile::OpenBytes("a.mja", bytes), true)) {
    state.SkipWithError("the animation does not open");
    return;
  }
  // Each step moves the clock by one frame, so every Update decodes a frame.
  uint32_t now = 1000;
  mja.Update(now);
  const uint32_t step = static_cast<uint32_t>(std::ceil(mja.FrameDuration()));
  for (auto _ : state) {
    now += step;
    mja.Update(now);
    benchmark::DoNotOptimize(surface->GetLine(0)[0]);
  }
  state.counters["bytes_per_frame"] = double(bytes.size()) / double(mja.FrameCount());
}
BENCHMARK(BM_MjaFrame_1280x720_Alpha)->Unit(benchmark::kMillisecond);

}  // namespace
