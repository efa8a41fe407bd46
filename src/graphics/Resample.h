// Bilinear resampling of a transformed image into a layer's prepared surface.
//
// Sample positions are 16.16 fixed point in the source rectangle's own coordinates. With
// fx = (x >> 8) & 0xFF and fy = (y >> 8) & 0xFF the four neighbours are weighted
//   w00 = ((255 - fx) * (256 - fy) >> 8) + 1    w10 = (fx * (256 - fy) >> 8) + 1
//   w01 = ((255 - fx) * (fy + 1) >> 8) + 1      w11 = (fx * (fy + 1) >> 8) + 1
// and each byte is min(255, sum(neighbour * weight) >> 8). The weights add up to 257..259, so the
// sum is capped: without the cap a channel of 255 would wrap around to a dark value. On the last
// row or column of the source the nearest pixel is taken as it is, so nothing is ever read
// outside the source.
//
// With a mask (same size as the image) the colour comes from the image and the alpha byte is
// min(255, (image alpha * (mask value + 1)) >> 8), both sampled as above; an opaque image counts as
// alpha 255, a coverage (PIXEL_A8) image as black with its coverage as alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/BlendKernels.h"
#include "graphics/Surface.h"

namespace sorbeth {

struct CSampleSource {
  // Rows of the source rectangle's valid area, row 0 = the first valid row; pixels of row r
  // start at imageRows[r] for local column `columnBegin`.
  std::vector<const uint8_t*> imageRows;
  std::vector<const uint8_t*> maskRows;  // empty without a mask
  ISurface::PIXEL_BITS imageBits = ISurface::PIXEL_A8R8G8B8;
  int maskBytesPerPixel = 1;  // 1: PIXEL_A8 mask; 4: the alpha byte of a 32-bit mask
  // The valid area in the source rectangle's coordinates: [columnBegin, columnEnd) x [rowBegin,
  // rowEnd), the part of the source rectangle that lies in the image.
  int columnBegin = 0;
  int columnEnd = 0;
  int rowBegin = 0;
  int rowEnd = 0;
  // Set when imageRows[r] == imageRows[0] + r * imagePitch for every row (one pixel buffer).
  bool uniformRows = false;
  int64_t imagePitch = 0;

  bool HasMask() const { return !maskRows.empty(); }
};

// Samples `count` pixels into `out` (4 bytes each), the i-th at (u + i * du, v + i * dv). Every
// sample must lie in the valid area.
using SampleRowFunction = void (*)(const CSampleSource& source, int64_t u, int64_t v, int64_t du,
                                   int64_t dv, int count, uint8_t* out);

// The scalar reference and the fastest kernel of `level` (which checks its own limits and falls
// back to the reference when positions do not fit its lanes).
void SampleRowScalar(const CSampleSource& source, int64_t u, int64_t v, int64_t du, int64_t dv,
                     int count, uint8_t* out);
SampleRowFunction GetSampleRow(SimdLevel level);

namespace detail {
void SampleRowSse2(const CSampleSource& source, int64_t u, int64_t v, int64_t du, int64_t dv,
                   int count, uint8_t* out);
void SampleRowAvx2(const CSampleSource& source, int64_t u, int64_t v, int64_t du, int64_t dv,
                   int count, uint8_t* out);
}  // namespace detail

}  // namespace sorbeth
