// The software blend rules, one colour channel at a time. These are the reference: the row
// kernels (scalar, SSE2, AVX2) must give exactly these bytes.
//
// s = source channel, d = destination channel, a = source alpha, o = opacity (all 0..255).
// ">> 8" is an arithmetic shift (negative values round down), "/ 256" divides a non-negative value.
#pragma once

#include <algorithm>
#include <cstdint>

namespace sorbeth {

// The layer modes stored in display objects.
enum LayerMode {
  kLayerNormal = 0,
  kLayerAdd = 1,
  kLayerMultiply = 2,
  kLayerColorKey = 3,
  kLayerScreen = 4,
};

namespace blend {

inline int Saturate(int v) {
  return std::min(v, 255);
}

// Alpha source (straight alpha, or any image with a mask); a = 0 pixels are skipped by the caller.
inline int AlphaNormal(int d, int s, int a) {
  return d + (((s - d) * a) >> 8);
}
inline int AlphaNormal(int d, int s, int a, int o) {
  return d + ((((o * (s - d)) >> 8) * a) >> 8);
}
inline int AlphaAdd(int d, int s, int a) {
  return Saturate(d + s * a / 256);
}
inline int AlphaAdd(int d, int s, int a, int o) {
  return Saturate(d + ((((o * s) >> 8) * a) >> 8));
}
inline int AlphaScreen(int d, int s, int a) {
  const int t = s * a / 256;
  return Saturate(d + t - t * d / 256);
}
inline int AlphaScreen(int d, int s, int a, int o) {
  const int t = (((o * s) >> 8) * a) >> 8;
  return Saturate(d + t - ((t * d) >> 8));
}
inline int AlphaMultiply(int d, int s, int a) {
  return (d * (255 - (((255 - s) * a) >> 8))) >> 8;
}
inline int AlphaMultiply(int d, int s, int a, int o) {
  return (d * (255 - ((((o * (255 - s)) >> 8) * a) >> 8))) >> 8;
}

// Opaque source: every pixel is drawn. Normal at full opacity is a plain copy of all four bytes.
inline int OpaqueNormal(int d, int s, int o) {
  return d + ((o * (s - d)) >> 8);
}
inline int OpaqueAdd(int d, int s) {
  return Saturate(d + s);
}
inline int OpaqueAdd(int d, int s, int o) {
  return Saturate(d + ((o * s) >> 8));
}
inline int OpaqueScreen(int d, int s) {
  return Saturate(d + s - s * d / 256);
}
inline int OpaqueScreen(int d, int s, int o) {
  const int t = (o * s) >> 8;
  return Saturate(d + t - ((t * d) >> 8));
}
inline int OpaqueMultiply(int d, int s) {
  return (d * s) >> 8;
}
inline int OpaqueMultiply(int d, int s, int o) {
  return (d * (255 - ((o * (255 - s)) >> 8))) >> 8;
}

}  // namespace blend
}  // namespace sorbeth
