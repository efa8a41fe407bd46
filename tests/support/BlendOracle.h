// The blend rules of the software renderer applied pixel by pixel: the oracle that frames drawn by
// the engine are compared with.
#pragma once

#include <cstdint>
#include <functional>

#include "graphics/BlendRules.h"
#include "graphics/Surface.h"

namespace sorbeth::test {

// The rule of layer mode `mode` for one colour channel: destination d, source s, source alpha a,
// layer opacity o.
inline int BlendRule(int mode, bool alphaSource, int d, int s, int a, int o) {
  using namespace blend;
  if (alphaSource) {
    switch (mode) {
      case kLayerAdd:
        return o == 255 ? AlphaAdd(d, s, a) : AlphaAdd(d, s, a, o);
      case kLayerScreen:
        return o == 255 ? AlphaScreen(d, s, a) : AlphaScreen(d, s, a, o);
      case kLayerMultiply:
        return o == 255 ? AlphaMultiply(d, s, a) : AlphaMultiply(d, s, a, o);
      default:
        return o == 255 ? AlphaNormal(d, s, a) : AlphaNormal(d, s, a, o);
    }
  }
  switch (mode) {
    case kLayerAdd:
      return o == 255 ? OpaqueAdd(d, s) : OpaqueAdd(d, s, o);
    case kLayerScreen:
      return o == 255 ? OpaqueScreen(d, s) : OpaqueScreen(d, s, o);
    case kLayerMultiply:
      return o == 255 ? OpaqueMultiply(d, s) : OpaqueMultiply(d, s, o);
    default:
      return o == 255 ? s : OpaqueNormal(d, s, o);
  }
}

// Blends `source(x, y)` (0xAARRGGBB) of `width` x `height` pixels into `frame` at (left, top); an
// alpha source skips pixels of alpha 0.
inline void BlendImage(ISurface& frame, int left, int top, int width, int height,
                       const std::function<uint32_t(int, int)>& source, int mode, bool alphaSource,
                       int o) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = source(x, y);
      const int a = static_cast<int>(pixel >> 24);
      if (alphaSource && a == 0) continue;
      uint8_t* d = frame.GetLine(top + y) + (left + x) * 4;
      for (int i = 0; i < 3; ++i) {
        d[i] = static_cast<uint8_t>(
            BlendRule(mode, alphaSource, d[i], static_cast<int>(pixel >> (8 * i)) & 0xFF, a, o));
      }
    }
  }
}

}  // namespace sorbeth::test
