// Vector traits of the SIMD kernels: the same operations on 4 pixels (SSE2) or 8 pixels (AVX2).
// Include only from a kernel file compiled for the instruction set it uses.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace sorbeth::simd {

#if defined(__SSE2__)
// SSE2 traits. T holds 4 pixels of 4 bytes, and each static member wraps one intrinsic, so a
// kernel template can be written once for both widths.
struct CSse2 {
  using T = __m128i;
  static constexpr int kPixels = 4;
  // Load and Store are unaligned, so pointers need no 16-byte alignment.
  static T Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static T Zero() { return _mm_setzero_si128(); }
  static T Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static T Set16(int16_t v) { return _mm_set1_epi16(v); }
  static T Set8(int8_t v) { return _mm_set1_epi8(v); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  // Computes ~mask & b; the first argument is the one inverted.
  static T AndNot(T mask, T b) { return _mm_andnot_si128(mask, b); }
  static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
  static T Mullo16(T a, T b) { return _mm_mullo_epi16(a, b); }
  // A signed 16-bit multiply that keeps the high half of each 32-bit product; Min16 is signed too.
  static T Mulhi16(T a, T b) { return _mm_mulhi_epi16(a, b); }
  static T Min16(T a, T b) { return _mm_min_epi16(a, b); }
  static T Srli16By8(T a) { return _mm_srli_epi16(a, 8); }
  static T Slli16By8(T a) { return _mm_slli_epi16(a, 8); }
  static T Slli16By7(T a) { return _mm_slli_epi16(a, 7); }
  // Moves the top byte of each 32-bit pixel to the low byte and zeroes the rest.
  static T Srli32By24(T a) { return _mm_srli_epi32(a, 24); }
  static T Slli32By16(T a) { return _mm_slli_epi32(a, 16); }
  // Equal lanes become all ones and others zero, ready for And, AndNot or AllOnes.
  static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
  static T CmpEq8(T a, T b) { return _mm_cmpeq_epi8(a, b); }
  static T Add8(T a, T b) { return _mm_add_epi8(a, b); }
  static T Sub8(T a, T b) { return _mm_sub_epi8(a, b); }
  // Adds8 and Subs8 saturate unsigned bytes at 255 and 0, whereas Add8 and Sub8 wrap.
  static T Adds8(T a, T b) { return _mm_adds_epu8(a, b); }
  static T Subs8(T a, T b) { return _mm_subs_epu8(a, b); }
  // True only when every byte of the comparison mask is 0xFF, checked through the 16 sign bits.
  static bool AllOnes(T a) { return _mm_movemask_epi8(a) == 0xFFFF; }
};
#endif

#if defined(__AVX2__)
// AVX2 traits with the same members over 8 pixels (32 bytes), so a kernel written against the
// traits works with either struct.
struct CAvx2 {
  using T = __m256i;
  static constexpr int kPixels = 8;
  static T Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(uint8_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static T Zero() { return _mm256_setzero_si256(); }
  static T Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static T Set16(int16_t v) { return _mm256_set1_epi16(v); }
  static T Set8(int8_t v) { return _mm256_set1_epi8(v); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static T AndNot(T mask, T b) { return _mm256_andnot_si256(mask, b); }
  static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
  static T Mullo16(T a, T b) { return _mm256_mullo_epi16(a, b); }
  static T Mulhi16(T a, T b) { return _mm256_mulhi_epi16(a, b); }
  static T Min16(T a, T b) { return _mm256_min_epi16(a, b); }
  static T Srli16By8(T a) { return _mm256_srli_epi16(a, 8); }
  static T Slli16By8(T a) { return _mm256_slli_epi16(a, 8); }
  static T Slli16By7(T a) { return _mm256_slli_epi16(a, 7); }
  static T Srli32By24(T a) { return _mm256_srli_epi32(a, 24); }
  static T Slli32By16(T a) { return _mm256_slli_epi32(a, 16); }
  static T CmpEq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
  static T CmpEq8(T a, T b) { return _mm256_cmpeq_epi8(a, b); }
  static T Add8(T a, T b) { return _mm256_add_epi8(a, b); }
  static T Sub8(T a, T b) { return _mm256_sub_epi8(a, b); }
  static T Adds8(T a, T b) { return _mm256_adds_epu8(a, b); }
  static T Subs8(T a, T b) { return _mm256_subs_epu8(a, b); }
  // The 32-bit movemask reads as -1 in an int when all 32 sign bits are set.
  static bool AllOnes(T a) { return _mm256_movemask_epi8(a) == -1; }
};
#endif

}  // namespace sorbeth::simd
