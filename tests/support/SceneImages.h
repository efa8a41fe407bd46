// The pictures of the scene tests on a 64 x 48 screen: a background of gradients, a 10 x 8 sprite
// whose alpha runs through 0, partial values and 255, and a coverage pattern for masks.
#pragma once

#include <cstdint>

namespace sorbeth::test::scene {

inline uint32_t Background(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 5) << 8 |
         static_cast<uint32_t>((x + y) * 2);
}

inline uint32_t Foreground(int x, int y) {
  const uint32_t a = x == 0 ? 0 : (x == 9 ? 255 : static_cast<uint32_t>(x * 28 + y * 13) & 0xFF);
  return a << 24 | static_cast<uint32_t>(255 - x * 20) << 16 | static_cast<uint32_t>(y * 30) << 8 |
         static_cast<uint32_t>(x * y * 3);
}

inline uint8_t Mask(int x, int y) {
  return static_cast<uint8_t>((x * 37 + y * 51) & 0xFF);
}

}  // namespace sorbeth::test::scene
