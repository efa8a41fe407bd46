// The scalar row kernels (the reference) and the run-time choice of kernel set.
#include "graphics/BlendKernels.h"

#include <cstring>

#include "graphics/BlendRules.h"

namespace sorbeth {
namespace {

using namespace blend;

// Applies `rule(d, s)` to B, G and R of every pixel; the destination's alpha byte stays.
template <class Rule>
inline void ForColourChannels(uint8_t* d, const uint8_t* s, Rule rule) {
  d[0] = static_cast<uint8_t>(rule(d[0], s[0]));
  d[1] = static_cast<uint8_t>(rule(d[1], s[1]));
  d[2] = static_cast<uint8_t>(rule(d[2], s[2]));
}

// `o` is unused when kFull is true, and `key` is always unused. A pixel whose source alpha is 0
// leaves all four destination bytes unchanged. The rule is picked at compile time by kOperation,
// and any value other than normal, add or multiply gets screen.
template <int kOperation, bool kFull>
void AlphaRow(uint8_t* dst, const uint8_t* src, int count, int o, uint32_t) {
  for (int i = 0; i < count; ++i, dst += 4, src += 4) {
    const int a = src[3];
    if (a == 0) continue;
    ForColourChannels(dst, src, [&](int d, int s) {
      if constexpr (kOperation == kBlendNormal) {
        return kFull ? AlphaNormal(d, s, a) : AlphaNormal(d, s, a, o);
      } else if constexpr (kOperation == kBlendAdd) {
        return kFull ? AlphaAdd(d, s, a) : AlphaAdd(d, s, a, o);
      } else if constexpr (kOperation == kBlendMultiply) {
        return kFull ? AlphaMultiply(d, s, a) : AlphaMultiply(d, s, a, o);
      } else {
        return kFull ? AlphaScreen(d, s, a) : AlphaScreen(d, s, a, o);
      }
    });
  }
}

// This is the only kernel that also copies the alpha byte. It fills the opaque normal slot at full
// opacity.
void OpaqueCopyRow(uint8_t* dst, const uint8_t* src, int count, int, uint32_t) {
  CopyPixelBytes(dst, src, static_cast<size_t>(count) * 4);
}

// Normal has no full-opacity rule here, because that slot uses OpaqueCopyRow instead.
template <int kOperation, bool kFull>
void OpaqueRow(uint8_t* dst, const uint8_t* src, int count, int o, uint32_t) {
  for (int i = 0; i < count; ++i, dst += 4, src += 4) {
    ForColourChannels(dst, src, [&](int d, int s) {
      if constexpr (kOperation == kBlendNormal) {
        return OpaqueNormal(d, s, o);
      } else if constexpr (kOperation == kBlendAdd) {
        return kFull ? OpaqueAdd(d, s) : OpaqueAdd(d, s, o);
      } else if constexpr (kOperation == kBlendMultiply) {
        return kFull ? OpaqueMultiply(d, s) : OpaqueMultiply(d, s, o);
      } else {
        return kFull ? OpaqueScreen(d, s) : OpaqueScreen(d, s, o);
      }
    });
  }
}

// The bytes B, G and R are packed so that the result reads as 0xRRGGBB. For example, B=0x10,
// G=0x20, R=0x30 gives 0x302010. The alpha byte is not used.
inline uint32_t Colour24(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (uint32_t{p[2]} << 16);
}

template <bool kFull>
void ColorKeyRow(uint8_t* dst, const uint8_t* src, int count, int o, uint32_t key) {
  for (int i = 0; i < count; ++i, dst += 4, src += 4) {
    if (Colour24(src) == key) continue;
    if (kFull) {
      // At full opacity the colour is copied, but the destination's alpha byte is kept.
      dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    } else {
      ForColourChannels(dst, src, [&](int d, int s) { return OpaqueNormal(d, s, o); });
    }
  }
}

}  // namespace

namespace detail {

// The rows must follow the BlendOperation indices, and each pair is ordered full opacity, then
// partial opacity.
const CBlendKernels kScalarBlendKernels = {
    {{AlphaRow<kBlendNormal, true>, AlphaRow<kBlendNormal, false>},
     {AlphaRow<kBlendAdd, true>, AlphaRow<kBlendAdd, false>},
     {AlphaRow<kBlendMultiply, true>, AlphaRow<kBlendMultiply, false>},
     {AlphaRow<kBlendScreen, true>, AlphaRow<kBlendScreen, false>}},
    {{OpaqueCopyRow, OpaqueRow<kBlendNormal, false>},
     {OpaqueRow<kBlendAdd, true>, OpaqueRow<kBlendAdd, false>},
     {OpaqueRow<kBlendMultiply, true>, OpaqueRow<kBlendMultiply, false>},
     {OpaqueRow<kBlendScreen, true>, OpaqueRow<kBlendScreen, false>}},
    {ColorKeyRow<true>, ColorKeyRow<false>},
};

}  // namespace detail

SimdLevel DetectSimdLevel() {
  // The level is detected once, on first use; C++ static initialisation makes that happen only
  // once even when several threads call it.
  static const SimdLevel level = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
    if (__builtin_cpu_supports("sse2")) return SimdLevel::kSse2;
    return SimdLevel::kScalar;
  }();
  return level;
}

const CBlendKernels& GetBlendKernels(SimdLevel level) {
  // This relies on the enum order scalar < SSE2 < AVX2 to limit a request to what the processor
  // has.
  if (static_cast<int>(level) > static_cast<int>(DetectSimdLevel())) level = DetectSimdLevel();
  switch (level) {
    case SimdLevel::kAvx2:
      return detail::kAvx2BlendKernels;
    case SimdLevel::kSse2:
      return detail::kSse2BlendKernels;
    default:
      return detail::kScalarBlendKernels;
  }
}

const CBlendKernels& ActiveBlendKernels() {
  // The reference is cached on the first call, so later calls do not look up the level again.
  static const CBlendKernels& kernels = GetBlendKernels(DetectSimdLevel());
  return kernels;
}

}  // namespace sorbeth
