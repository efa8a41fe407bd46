// JPEG encoding with libjpeg: the frames of ".mja" animations (colour pictures and their grey
// alpha planes), written by the converter tool and by tests.
#pragma once

#include <cstdint>
#include <string>

namespace sorbeth {

struct CJpegSamples {
  int width = 0;
  int height = 0;
  int components = 3;             // 1: grey; 3: R, G, B interleaved
  const uint8_t* rows = nullptr;  // the first row
  int pitch = 0;                  // bytes from one row to the next
};

// Encodes `samples` at `quality` (1-100), baseline or progressive, into `out`. True on failure
// (no rows, a size JPEG cannot hold, an encoder error); `out` is then empty.
bool EncodeJpeg(const CJpegSamples& samples, int quality, bool progressive, std::string& out);

}  // namespace sorbeth
