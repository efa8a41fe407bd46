// SSE2 bilinear sampler: each neighbour pair of a row is weighted and summed with one madd.
#include <immintrin.h>

#include <cstring>

#include "graphics/Resample.h"
#include "graphics/ResampleTap.h"

namespace sorbeth::detail {
namespace {

inline __m128i Load32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}

// The four channel sums of one sample, >> 8, as 32-bit lanes (at most 258; packing caps at 255).
inline __m128i SamplePixel(const CTap& t) {
  const __m128i zero = _mm_setzero_si128();
  __m128i l0, l1;
  if (t.nearest) {
    l0 = Load32(t.row0);
    l1 = zero;
  } else {
    l0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.row0));
    l1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.row1));
  }
  // Bytes p00.b p10.b p00.g p10.g ... widened to 16 bits, against w00 w10 w00 w10 ...
  const __m128i a = _mm_unpacklo_epi8(_mm_unpacklo_epi8(l0, _mm_srli_si128(l0, 4)), zero);
  const __m128i b = _mm_unpacklo_epi8(_mm_unpacklo_epi8(l1, _mm_srli_si128(l1, 4)), zero);
  const __m128i sum =
      _mm_add_epi32(_mm_madd_epi16(a, _mm_set1_epi32(static_cast<int>(t.weights0))),
                    _mm_madd_epi16(b, _mm_set1_epi32(static_cast<int>(t.weights1))));
  return _mm_srli_epi32(sum, 8);
}

}  // namespace

void SampleRowSse2(const CSampleSource& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                   int count, uint8_t* out) {
  if (!VectorSamplerApplies(src)) {
    SampleRowScalar(src, u, v, du, dv, count, out);
    return;
  }
  int i = 0;
  for (; i + 4 <= count; i += 4, out += 16) {
    __m128i p[4];
    for (int k = 0; k < 4; ++k, u += du, v += dv) p[k] = SamplePixel(MakeTap(src, u, v));
    const __m128i packed =
        _mm_packus_epi16(_mm_packs_epi32(p[0], p[1]), _mm_packs_epi32(p[2], p[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
  }
  for (; i < count; ++i, u += du, v += dv, out += 4) {
    const __m128i p = SamplePixel(MakeTap(src, u, v));
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(p, p), p));
    std::memcpy(out, &bytes, 4);
  }
}

}  // namespace sorbeth::detail
