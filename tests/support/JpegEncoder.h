// JPEG files made with the engine's encoder for tests, seeds and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/JpegEncoder.h"

namespace sorbeth::test {

// Encodes interleaved samples (1 component: grey, 3: R, G, B) at `quality`, baseline or
// progressive. Empty when the encoder refuses them.
inline std::string EncodeJpeg(int width, int height, int components,
                              const std::vector<uint8_t>& samples, bool progressive = false,
                              int quality = 90) {
  std::string out;
  if (samples.size() < size_t(width) * height * components) return out;
  sorbeth::EncodeJpeg(CJpegSamples{width, height, components, samples.data(), width * components},
                      quality, progressive, out);
  return out;
}

}  // namespace sorbeth::test
