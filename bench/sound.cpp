// Sound: Vorbis decoding through the engine's decoder against raw vorbisfile on the same bytes,
// and the per-frame sound work of the engine with 16 effects and a streaming music track.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "anim/TweenRegistry.h"
#include "engine/Sorbeth.h"
#include "file/MemoryFile.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessSound.h"
#include "platform/openal/AlSound.h"
#include "script/SorbethVariables.h"
#include "sound/SoundLoaders.h"
#include "sound/Vorbis.h"
#include "tags/sound/SoundModule.h"

namespace sorbeth {
namespace {

namespace fs = std::filesystem;

// The longest Ogg file of the third-party data, or empty when there is none.
const std::string& LongVorbis() {
  static const std::string bytes = [] {
    for (fs::path dir = SORBETH_SOURCE_DIR; !dir.empty(); dir = dir.parent_path()) {
      const fs::path file = dir / "shared/testdata/sound/ogg/alarm-clock-elapsed.oga";
      if (fs::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
      }
      if (dir == dir.parent_path()) break;
    }
    return std::string();
  }();
  return bytes;
}

constexpr int kReadBytes = 4410 * 4;  // 100 ms of 44.1 kHz stereo, a streaming refill

void BM_VorbisDecodeEngine(benchmark::State& state) {
  if (LongVorbis().empty()) return state.SkipWithError("third-party data not found");
  std::vector<char> buffer(kReadBytes);
  int64_t bytes = 0;
  for (auto _ : state) {
    CVorbis sound;
    sound.Open(CMemoryFile::OpenBytes("a.ogg", LongVorbis()));
    int n;
    while ((n = sound.Read(buffer.data(), kReadBytes)) > 0) bytes += n;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_VorbisDecodeEngine)->Unit(benchmark::kMillisecond);

// The same file through vorbisfile alone, with the plainest in-memory callbacks.
struct RawSource {
  const std::string* bytes;
  size_t at = 0;
};

void BM_VorbisDecodeRawVorbisfile(benchmark::State& state) {
  if (LongVorbis().empty()) return state.SkipWithError("third-party data not found");
  const ov_callbacks callbacks = {
      [](void* out, size_t size, size_t count, void* source) -> size_t {
        RawSource& s = *static_cast<RawSource*>(source);
        const size_t n = std::min(size * count, s.bytes->size() - s.at) / size;
        std::memcpy(out, s.bytes->data() + s.at, n * size);
        s.at += n * size;
        return n;
      },
      [](void* source, ogg_int64_t offset, int whence) -> int {
        RawSource& s = *static_cast<RawSource*>(source);
        const int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<int64_t>(s.at)
                                                  : static_cast<int64_t>(s.bytes->size());
        s.at = static_cast<size_t>(base + offset);
        return 0;
      },
      nullptr,
      [](void* source) -> long { return static_cast<long>(static_cast<RawSource*>(source)->at); }};
  std::vector<char> buffer(kReadBytes);
  int64_t bytes = 0;
  for (auto _ : state) {
    RawSource source{&LongVorbis()};
    OggVorbis_File file;
    ov_open_callbacks(&source, &file, nullptr, 0, callbacks);
    int stream = 0;
    while (true) {
      int got = 0;
      while (got < kReadBytes) {
        const long n = ov_read(&file, buffer.data() + got, kReadBytes - got, 0, 2, 1, &stream);
        if (n <= 0) break;
        got += static_cast<int>(n);
      }
      bytes += got;
      if (got < kReadBytes) break;
    }
    ov_clear(&file);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_VorbisDecodeRawVorbisfile)->Unit(benchmark::kMillisecond);

// One frame's sound work as the engine does it (the sound module's music and volume slots: the
// music's refill, the master volumes, every effect's "s.segain." variable) with 16 looping effects
// and a streamed music track, on OpenAL's loopback device (arg 1) or the silent player (arg 0).
// Every effect's gain changes in every frame, the worst case.
void BM_SoundFrame16Channels(benchmark::State& state) {
  if (LongVorbis().empty()) return state.SkipWithError("third-party data not found");
  std::shared_ptr<ISoundPlayerFactory> players;
  std::shared_ptr<CAlSoundFactory> loopback;
  if (state.range(0) == 1) {
    loopback = CAlSoundFactory::CreateLoopback(48000);
    if (!loopback) return state.SkipWithError("no OpenAL loopback device");
    players = loopback;
  } else {
    players = std::make_shared<CHeadlessSoundFactory>(SharedClock());
  }
  auto files = std::make_shared<CMemoryFile::Files>(CMemoryFile::Files{{"a.ogg", LongVorbis()}});
  auto loaders = CSoundLoaders::CreateStandard(
      [files] { return std::unique_ptr<CFile>(new CMemoryFile(files)); });
  {
    CSorbeth engine;
    auto owned = std::make_unique<CSoundModule>(loaders, players);
    CSoundModule& sound = *owned;
    engine.AddModule(std::move(owned));
    CSorbethVariables& variables = engine.Variables();
    variables.SetInt("s.bgmvol", 1000);
    variables.SetInt("s.sevol", 1000);
    sound.State().PlayMusic("a", 0, 1000, true);
    for (int i = 0; i < 16; ++i) {
      sound.State().PlayEffect("se" + std::to_string(i), "a", 0, true, 1000);
    }
    std::vector<float> mix(800 * 2);
    uint32_t now = 1000;
    for (auto _ : state) {
      // Between frames (not measured): the scenario changes the gains and the device's mixer
      // consumes one frame's worth of sound.
      state.PauseTiming();
      for (int i = 0; i < 16; ++i) {
        variables.SetInt("s.segain.se" + std::to_string(i), 900 + static_cast<int>(now % 2));
      }
      if (loopback) loopback->RenderLoopback(mix.data(), 800);
      now += 16;
      state.ResumeTiming();
      sound.Update(FrameSlot::kMusic, now);
      sound.Update(FrameSlot::kVolumes, now);
    }
  }
  ReleaseTweens();
}
BENCHMARK(BM_SoundFrame16Channels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorbeth
