#include <gtest/gtest.h>

#include "platform/Letterbox.h"

namespace sorbeth {
namespace {

TEST(Letterbox, FitsTheFrameKeepingItsAspect) {
  struct Case {
    PixelSize frame;
    PixelSize area;
    PixelRect expected;
  };
  const Case cases[] = {
      {{800, 600}, {800, 600}, {0, 0, 800, 600}},      // same size
      {{800, 600}, {1600, 1200}, {0, 0, 1600, 1200}},  // exact double
      {{800, 600}, {1280, 720}, {160, 0, 960, 720}},   // bars left and right
      {{800, 600}, {800, 800}, {0, 100, 800, 600}},    // bars top and bottom
      {{640, 480}, {1001, 480}, {180, 0, 640, 480}},   // odd margin: spare pixel on the right
      {{3, 1}, {10, 10}, {0, 3, 10, 3}},               // 10 * 1 / 3 rounds down
      {{800, 600}, {0, 600}, {}},                      // no area
      {{0, 600}, {800, 600}, {}},                      // no frame
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LetterboxRect(c.frame, c.area), c.expected)
        << c.frame.width << "x" << c.frame.height << " in " << c.area.width << "x" << c.area.height;
  }
}

}  // namespace
}  // namespace sorbeth
