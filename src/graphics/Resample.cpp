/*
 * Scalar reference of the row sampler, plus the choice of kernel. SampleRowScalar walks the row in
 * 16.16 steps and turns each position into a local pixel and an 8-bit fraction. Weights and
 * Bilinear then blend the 2x2 neighbours. For a masked source, MaskedAlpha multiplies the image
 * alpha by the sampled mask. GetSampleRow returns the SSE2 or AVX2 kernel, capped at what the CPU
 * reports.
 */
#include "graphics/Resample.h"

#include <algorithm>

namespace sorbeth {
namespace {

struct CWeights {
  int w00, w10, w01, w11;
};

inline CWeights Weights(int64_t u, int64_t v) {
  const int fx = static_cast<int>((u >> 8) & 0xFF);
  const int fy = static_cast<int>((v >> 8) & 0xFF);
  // At fx = fy = 0 the weights are 256, 1, 1, 1 (sum 259), so a channel of 255 gives 66045 >> 8 =
  // 257 before Bilinear caps it. At fx = fy = 128 they are 64, 65, 64, 65.
  return {(((255 - fx) * (256 - fy)) >> 8) + 1, ((fx * (256 - fy)) >> 8) + 1,
          (((255 - fx) * (fy + 1)) >> 8) + 1, ((fx * (fy + 1)) >> 8) + 1};
}

inline int Bilinear(const CWeights& w, int p00, int p10, int p01, int p11) {
  return std::min(255, (p00 * w.w00 + p10 * w.w10 + p01 * w.w01 + p11 * w.w11) >> 8);
}

inline int MaskedAlpha(int imageAlpha, int mask) {
  return std::min(255, (imageAlpha * (mask + 1)) >> 8);
}

}  // namespace

void SampleRowScalar(const CSampleSource& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                     int count, uint8_t* out) {
  const bool masked = src.HasMask();
  const int imageBpp = BytesPerPixel(src.imageBits);
  const int maskBpp = src.maskBytesPerPixel;
  // A 32-bit mask is read at byte 3 of each pixel with a stride of 4; an A8 mask is read at byte 0
  // with a stride of 1.
  const int maskOffset = maskBpp == 4 ? 3 : 0;
  for (int i = 0; i < count; ++i, u += du, v += dv, out += 4) {
    const int ix = static_cast<int>(u >> 16) - src.columnBegin;
    const int iy = static_cast<int>(v >> 16) - src.rowBegin;
    const bool nearest =
        ix + 1 >= src.columnEnd - src.columnBegin || iy + 1 >= src.rowEnd - src.rowBegin;
    const uint8_t* row0 = src.imageRows[iy] + ix * imageBpp;
    const uint8_t* row1 = nearest ? row0 : src.imageRows[iy + 1] + ix * imageBpp;
    const CWeights w = Weights(u, v);
    // Bytes of one channel of the four neighbours, or of the nearest pixel.
    auto sample = [&](const uint8_t* r0, const uint8_t* r1, int bpp, int channel) {
      if (nearest) return static_cast<int>(r0[channel]);
      return Bilinear(w, r0[channel], r0[bpp + channel], r1[channel], r1[bpp + channel]);
    };
    if (!masked) {
      for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(sample(row0, row1, 4, c));
      continue;
    }
    int imageAlpha = 255;
    if (src.imageBits == ISurface::PIXEL_A8) {
      out[0] = out[1] = out[2] = 0;
      imageAlpha = sample(row0, row1, 1, 0);
    } else {
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sample(row0, row1, 4, c));
      // Other 32-bit formats keep imageAlpha at 255, so the mask alone sets the output alpha.
      if (src.imageBits == ISurface::PIXEL_A8R8G8B8) imageAlpha = sample(row0, row1, 4, 3);
    }
    const uint8_t* m0 = src.maskRows[iy] + ix * maskBpp;
    const uint8_t* m1 = nearest ? m0 : src.maskRows[iy + 1] + ix * maskBpp;
    out[3] = static_cast<uint8_t>(MaskedAlpha(imageAlpha, sample(m0, m1, maskBpp, maskOffset)));
  }
}

SampleRowFunction GetSampleRow(SimdLevel level) {
  // Levels are compared as integers, so a request above the detected level drops to it. Any level
  // not listed falls back to the scalar reference.
  if (static_cast<int>(level) > static_cast<int>(DetectSimdLevel())) level = DetectSimdLevel();
  switch (level) {
    case SimdLevel::kAvx2:
      return detail::SampleRowAvx2;
    case SimdLevel::kSse2:
      return detail::SampleRowSse2;
    default:
      return SampleRowScalar;
  }
}

}  // namespace sorbeth
