// Row kernels of the blend rules, chosen at run time for the processor (scalar, SSE2, AVX2).
// Every kernel gives exactly the bytes of BlendRules.h; the scalar set is the reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sorbeth {

enum class SimdLevel { kScalar = 0, kSse2 = 1, kAvx2 = 2 };

// The best level this processor supports.
SimdLevel DetectSimdLevel();

// Blends `count` pixels of `src` (B, G, R, A) onto `dst` (B, G, R, A). The destination's fourth
// byte is kept, except by the plain copy of an opaque source at full opacity. `opacity` is 1..255;
// `key` (colour key kernels only) is the 0xRRGGBB value whose pixels are skipped.
using BlendRowFunction = void (*)(uint8_t* dst, const uint8_t* src, int count, int opacity,
                                  uint32_t key);

// The plain copy of `bytes` of pixels. A layer's image and the surface it is drawn into are
// different surfaces, unless a layer shows the surface it is drawn into, so the copy is a memcpy
// unless the rows overlap: the sanitizer build copies memmove byte by byte, memcpy at full speed.
inline void CopyPixelBytes(uint8_t* dst, const uint8_t* src, size_t bytes) {
  const auto d = reinterpret_cast<uintptr_t>(dst);
  const auto s = reinterpret_cast<uintptr_t>(src);
  if (d + bytes <= s || s + bytes <= d) {
    std::memcpy(dst, src, bytes);
  } else {
    std::memmove(dst, src, bytes);
  }
}

// Index of a blend operation in the tables below.
enum BlendOperation { kBlendNormal = 0, kBlendAdd = 1, kBlendMultiply = 2, kBlendScreen = 3 };
constexpr int kBlendOperationCount = 4;

struct CBlendKernels {
  // [operation][0: opacity 255, 1: opacity below 255]
  BlendRowFunction alpha[kBlendOperationCount][2];   // straight-alpha source; alpha 0 is skipped
  BlendRowFunction opaque[kBlendOperationCount][2];  // opaque source; every pixel is drawn
  BlendRowFunction colorKey[2];
};

// The kernels of `level`, or of the best level below it that this build and processor have.
const CBlendKernels& GetBlendKernels(SimdLevel level);
// The kernels of DetectSimdLevel().
const CBlendKernels& ActiveBlendKernels();

namespace detail {
extern const CBlendKernels kScalarBlendKernels;
extern const CBlendKernels kSse2BlendKernels;
extern const CBlendKernels kAvx2BlendKernels;
}  // namespace detail

}  // namespace sorbeth
