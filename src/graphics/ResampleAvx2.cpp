// AVX2 bilinear sampler for unmasked 32-bit images in one pixel buffer: eight samples at a time,
// positions, weights and offsets computed in vector lanes, neighbours fetched with gathers.
#include <immintrin.h>

#include <cstring>

#include "graphics/Resample.h"
#include "graphics/ResampleTap.h"

namespace sorbeth::detail {
namespace {

// Positions, offsets and the weights of all samples must fit 32-bit lanes; a one-pixel-wide
// source has no left neighbour to stand in for the missing right one (see below).
bool Applies(const CSampleSource& src, int64_t du, int64_t dv) {
  return VectorSamplerApplies(src) && src.uniformRows && src.imagePitch > 0 &&
         src.columnEnd - src.columnBegin >= 2 && src.columnEnd < 32768 && src.rowEnd < 32768 &&
         du > -(int64_t{1} << 27) && du < (int64_t{1} << 27) && dv > -(int64_t{1} << 27) &&
         dv < (int64_t{1} << 27) &&
         src.imagePitch * (src.rowEnd - src.rowBegin) < (int64_t{1} << 31);
}

// Byte order within each 8-byte neighbour pair: p00.b p10.b p00.g p10.g ... (per 128-bit half).
const __m256i kInterleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                             0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);

// Channel sums >> 8 of samples k (low half) and k + 2 (high half) from two gathers of four pairs
// each, weighted by w (one 32-bit weight pair per sample).
inline __m256i Weighted(__m256i pairs, __m256i w, bool high) {
  const __m256i bytes = _mm256_shuffle_epi8(pairs, kInterleave);
  const __m256i zero = _mm256_setzero_si256();
  return high ? _mm256_madd_epi16(_mm256_unpackhi_epi8(bytes, zero), w)
              : _mm256_madd_epi16(_mm256_unpacklo_epi8(bytes, zero), w);
}

inline __m256i Spread(__m256i w, int a, int b) {
  return _mm256_permutevar8x32_epi32(w, _mm256_setr_epi32(a, a, a, a, b, b, b, b));
}

}  // namespace

void SampleRowAvx2(const CSampleSource& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                   int count, uint8_t* out) {
  if (count < 8 || !Applies(src, du, dv)) {
    SampleRowSse2(src, u, v, du, dv, count, out);
    return;
  }
  const auto* base = reinterpret_cast<const long long*>(src.imageRows[0]);
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i du8 = _mm256_set1_epi32(static_cast<int>(du * 8));
  const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(dv * 8));
  __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                                _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(du))));
  __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                                _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(dv))));
  const __m256i columnBegin = _mm256_set1_epi32(src.columnBegin);
  const __m256i rowBegin = _mm256_set1_epi32(src.rowBegin);
  const __m256i lastColumn = _mm256_set1_epi32(src.columnEnd - src.columnBegin - 1);
  const __m256i lastRow = _mm256_set1_epi32(src.rowEnd - src.rowBegin - 1);
  const __m256i pitch = _mm256_set1_epi32(static_cast<int>(src.imagePitch));
  const __m256i byte = _mm256_set1_epi32(0xFF), one = _mm256_set1_epi32(1);
  const __m256i c255 = _mm256_set1_epi32(255), c256 = _mm256_set1_epi32(256);
  const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  int i = 0;
  for (; i + 8 <= count; i += 8, out += 32) {
    const __m256i ix = _mm256_sub_epi32(_mm256_srai_epi32(uu, 16), columnBegin);
    const __m256i iy = _mm256_sub_epi32(_mm256_srai_epi32(vv, 16), rowBegin);
    const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(uu, 8), byte);
    const __m256i fy = _mm256_and_si256(_mm256_srai_epi32(vv, 8), byte);
    uu = _mm256_add_epi32(uu, du8);
    vv = _mm256_add_epi32(vv, dv8);
    // Weights in 32-bit lanes; every product is below 65536, so 16-bit multiplies are exact.
    const __m256i gx = _mm256_sub_epi32(c255, fx), gy = _mm256_sub_epi32(c256, fy);
    const __m256i hy = _mm256_add_epi32(fy, one);
    const __m256i w00 = _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(gx, gy), 8), one);
    const __m256i w10 = _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(fx, gy), 8), one);
    const __m256i w01 = _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(gx, hy), 8), one);
    const __m256i w11 = _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(fx, hy), 8), one);
    __m256i w0 = _mm256_or_si256(w00, _mm256_slli_epi32(w10, 16));
    __m256i w1 = _mm256_or_si256(w01, _mm256_slli_epi32(w11, 16));
    // The last row or column takes the nearest pixel: weight 256 on it, 0 elsewhere. On the last
    // column the pair is read one pixel to the left, so that nothing right of the row is read.
    const __m256i onLastColumn = _mm256_cmpeq_epi32(ix, lastColumn);
    const __m256i nearest = _mm256_or_si256(onLastColumn, _mm256_cmpeq_epi32(iy, lastRow));
    w0 = _mm256_blendv_epi8(w0, _mm256_blendv_epi8(c256, _mm256_slli_epi32(c256, 16), onLastColumn),
                            nearest);
    w1 = _mm256_andnot_si256(nearest, w1);
    const __m256i column = _mm256_add_epi32(ix, onLastColumn);  // -1 on the last column
    const __m256i offset0 =
        _mm256_add_epi32(_mm256_mullo_epi32(iy, pitch), _mm256_slli_epi32(column, 2));
    const __m256i offset1 = _mm256_add_epi32(offset0, _mm256_andnot_si256(nearest, pitch));
    const __m256i r0a = _mm256_i32gather_epi64(base, _mm256_castsi256_si128(offset0), 1);
    const __m256i r0b = _mm256_i32gather_epi64(base, _mm256_extracti128_si256(offset0, 1), 1);
    const __m256i r1a = _mm256_i32gather_epi64(base, _mm256_castsi256_si128(offset1), 1);
    const __m256i r1b = _mm256_i32gather_epi64(base, _mm256_extracti128_si256(offset1, 1), 1);
    // Gather a holds samples 0-3 as (0, 1 | 2, 3): the low unpack gives 0 | 2, the high 1 | 3.
    auto sums = [&](__m256i row0, __m256i row1, int first) {
      const __m256i lo = _mm256_add_epi32(Weighted(row0, Spread(w0, first, first + 2), false),
                                          Weighted(row1, Spread(w1, first, first + 2), false));
      const __m256i hi = _mm256_add_epi32(Weighted(row0, Spread(w0, first + 1, first + 3), true),
                                          Weighted(row1, Spread(w1, first + 1, first + 3), true));
      return _mm256_packs_epi32(_mm256_srli_epi32(lo, 8), _mm256_srli_epi32(hi, 8));
    };
    // Halves now hold (0, 1 | 2, 3) and (4, 5 | 6, 7) as 16-bit channels; packing to bytes gives
    // 0 1 4 5 | 2 3 6 7 (as 32-bit pixels), put in order by the permute.
    const __m256i packed = _mm256_packus_epi16(sums(r0a, r1a, 0), sums(r0b, r1b, 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permutevar8x32_epi32(packed, order));
  }
  if (i < count) SampleRowSse2(src, u + i * du, v + i * dv, du, dv, count - i, out);
}

}  // namespace sorbeth::detail
