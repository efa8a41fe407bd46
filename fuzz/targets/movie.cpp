// Movies through the FFmpeg decoder, read from the bytes as the file layer gives them: open, then
// pictures decoded and converted and the sound read, as the movie player pulls them.
#include "FuzzInput.h"
#include "file/FileByteSource.h"
#include "file/MemoryFile.h"
#include "platform/ffmpeg/FfmpegVideo.h"

using namespace sorbeth;

namespace {

constexpr int kMaxPictures = 32;
constexpr int kMaxSoundBytes = 1 << 20;
constexpr int kSide = 16;

}  // namespace

// Under AddressSanitizer (the fuzzer, and the replay of the test suite) one allocation above the
// decoder's bound is a finding: no file may make FFmpeg ask for more than 64 MiB at once.
extern "C" const char* __asan_default_options() {
  return "max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFfmpegVideo decoder;
  std::string error;
  auto file =
      CMemoryFile::OpenBytes("fuzz.mp4", std::string(reinterpret_cast<const char*>(data), size));
  if (decoder.Open(std::make_unique<CFileByteSource>(file), error)) {
    fuzz::Require(!error.empty(), "a refused movie says why");
    return 0;
  }
  const CMovieInfo& info = decoder.Info();
  fuzz::Require(info.width > 0 && info.height > 0 &&
                    int64_t{info.width} * info.height <= IMovieDecoder::kMaxPicturePixels,
                "an opened movie has pictures of a bounded size");
  std::vector<uint8_t> pixels(kSide * kSide * 4);
  int64_t time = 0, duration = 0;
  for (int i = 0; i < kMaxPictures && !decoder.DecodePicture(time, duration); ++i) {
    fuzz::Require(duration >= 0, "a picture does not end before it starts");
    decoder.ConvertPicture(pixels.data(), kSide * 4, kSide, kSide);
  }
  if (info.hasSound) {
    fuzz::Require(info.soundChannels == 1 || info.soundChannels == 2, "mono or stereo sound");
    std::vector<char> buffer(4096);
    for (int total = 0; total < kMaxSoundBytes;) {
      const int got = decoder.ReadSound(buffer.data(), static_cast<int>(buffer.size()));
      if (got <= 0) break;
      fuzz::Require(got <= static_cast<int>(buffer.size()), "no more sound than asked for");
      total += got;
    }
  }
  return 0;
}
