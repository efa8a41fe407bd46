// Sound fixtures for the tests: WAVE files made from samples, whole-sound decoding, sox's decode
// of a file as the reference, and a clock the test moves by hand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/SoundPlayer.h"
#include "support/TestSupport.h"

namespace sorbeth::test {

// A canonical WAVE file of 16-bit samples (channels interleaved).
inline std::string MakeWave16(const std::vector<int16_t>& samples, int channels, int rate) {
  auto le = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string w = "RIFF";
  le(w, 36 + dataBytes, 4);
  w += "WAVEfmt ";
  le(w, 16, 4);
  le(w, 1, 2);
  le(w, channels, 2);
  le(w, rate, 4);
  le(w, rate * channels * 2, 4);
  le(w, channels * 2, 2);
  le(w, 16, 2);
  w += "data";
  le(w, dataBytes, 4);
  for (int16_t s : samples) le(w, static_cast<uint16_t>(s), 2);
  return w;
}

// `frames` frames of a stereo sound whose left channel is `left` and right channel `right`.
inline std::vector<int16_t> Stereo(int frames, int16_t left, int16_t right) {
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    samples.push_back(left);
    samples.push_back(right);
  }
  return samples;
}

// `milliseconds` of a steady stereo sound at 22050 Hz.
inline std::string ToneWave(int milliseconds, int16_t level = 300) {
  return MakeWave16(Stereo(22050 * milliseconds / 1000, level, level), 2, 22050);
}

// Reads the sound to its end (at most `limit` bytes), in reads of `step` bytes. Sets `error`
// when a read fails.
inline std::string ReadAll(ISoundStream& sound, size_t limit = 64 << 20, int step = 4096,
                           bool* error = nullptr) {
  std::string pcm;
  std::vector<char> buffer(static_cast<size_t>(step));
  while (pcm.size() < limit) {
    const int n = sound.Read(buffer.data(), step);
    if (n < 0) {
      if (error) *error = true;
      break;
    }
    pcm.append(buffer.data(), static_cast<size_t>(n));
    if (n < step) break;
  }
  return pcm;
}

// sox's decode of `file` as raw PCM: 16-bit signed little-endian, or 8-bit unsigned. Empty when
// sox is not there.
inline std::string SoxDecode(const std::filesystem::path& file, int bits) {
  CTempDir dir;
  const std::filesystem::path out = dir / "out.raw";
  CommandResult result =
      RunCommand({"sox", file.string(), "-t", "raw", "-e", bits == 8 ? "unsigned" : "signed", "-b",
                  std::to_string(bits), "-L", out.string()});
  if (result.status != 0) return "";
  return ReadFileBytes(out);
}

// A clock that moves only when the test says so.
class CManualClock : public IClock {
 public:
  uint32_t Now() override { return now; }
  void Sleep(uint32_t milliseconds) override { now += milliseconds; }
  uint32_t now = 1000;
};

}  // namespace sorbeth::test
