// The per-sample addressing shared by the vector samplers: where the four neighbours are and how
// they are weighted (two 16-bit weights per row, packed as w0 | w1 << 16, ready for madd).
#pragma once

#include <cstdint>

#include "graphics/Resample.h"

namespace sorbeth::detail {

struct CTap {
  const uint8_t* row0;  // neighbour (x, y); (x + 1, y) follows unless nearest
  const uint8_t* row1;  // neighbour (x, y + 1); (x + 1, y + 1) follows
  uint32_t weights0;    // w00 | w10 << 16
  uint32_t weights1;    // w01 | w11 << 16
  bool nearest;         // last row or column: the pixel at row0 as it is
};

inline CTap MakeTap(const CSampleSource& src, int64_t u, int64_t v) {
  const int ix = static_cast<int>(u >> 16) - src.columnBegin;
  const int iy = static_cast<int>(v >> 16) - src.rowBegin;
  CTap t;
  t.row0 = src.imageRows[iy] + ix * 4;
  if (ix + 1 >= src.columnEnd - src.columnBegin || iy + 1 >= src.rowEnd - src.rowBegin) {
    t.row1 = t.row0;
    t.weights0 = 256;  // p00 * 256 >> 8
    t.weights1 = 0;
    t.nearest = true;
    return t;
  }
  const uint32_t fx = static_cast<uint32_t>(u >> 8) & 0xFF,
                 fy = static_cast<uint32_t>(v >> 8) & 0xFF;
  t.row1 = src.imageRows[iy + 1] + ix * 4;
  const uint32_t w00 = (((255 - fx) * (256 - fy)) >> 8) + 1, w10 = ((fx * (256 - fy)) >> 8) + 1;
  const uint32_t w01 = (((255 - fx) * (fy + 1)) >> 8) + 1, w11 = ((fx * (fy + 1)) >> 8) + 1;
  t.weights0 = w00 | w10 << 16;
  t.weights1 = w01 | w11 << 16;
  t.nearest = false;
  return t;
}

// The vector samplers handle unmasked 32-bit images; the rest goes to the scalar reference.
inline bool VectorSamplerApplies(const CSampleSource& src) {
  return !src.HasMask() && src.imageBits != ISurface::PIXEL_A8;
}

}  // namespace sorbeth::detail
