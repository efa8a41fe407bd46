/*
 * Checks KeepAspectWhileSizing. It takes the proposed outer rectangle of a drag, the current one,
 * the dragged edge, the frame size and the client aspect. It returns the proposed rectangle
 * corrected to the aspect and writes back, through its in-out last argument, which dimension it
 * adjusted. The first four cases chain one drag, each starting from the rectangle and dimension
 * the previous case produced.
 */
#include <gtest/gtest.h>

#include "app/GameWindow.h"

namespace sorbeth {
namespace {

TEST(MainWindowSizing, OneDimensionDrivesAndTheOtherFollowsTheAspect) {
  // An 800x600 client in a frame of 16x39 pixels (the rule takes the frame size plus one).
  const float aspect = 800.0f / 600.0f;
  const int frameWidth = 17;
  const int frameHeight = 40;
  struct Case {
    const char* what;
    SizingDimension lastAdjusted;
    SizingRect current;
    SizingRect proposed;
    SizingEdge edge;
    SizingRect expected;
    SizingDimension adjusted;
  };
  // Worked for 4:3 with fractions dropped: a bottom edge at 900 gives outer height 800, client 761
  // and client width 1014, so right is 100 + 1014 + 16 = 1130. Corners keep the lead of the last
  // call. After a height adjustment the width leads (850 wide gives 637 high, so top is 739 - 676
  // = 63). After a width adjustment the height leads (661 high gives 881 wide, so left is 916 -
  // 897 = 19).
  const Case cases[] = {
      {"right edge: width 900 gives height 675",
       SizingDimension::kHeight,
       {100, 100, 916, 739},
       {100, 100, 1016, 739},
       SizingEdge::kRight,
       {100, 100, 1016, 814},
       SizingDimension::kHeight},
      {"then the bottom edge: height 761 gives width 1014",
       SizingDimension::kHeight,
       {100, 100, 1016, 814},
       {100, 100, 1016, 900},
       SizingEdge::kBottom,
       {100, 100, 1130, 900},
       SizingDimension::kWidth},
      {"the bottom edge keeps driving while it moves",
       SizingDimension::kWidth,
       {100, 100, 1130, 900},
       {100, 100, 1130, 950},
       SizingEdge::kBottom,
       {100, 100, 1197, 950},
       SizingDimension::kWidth},
      {"a side edge takes over again",
       SizingDimension::kWidth,
       {100, 100, 1197, 950},
       {100, 100, 1097, 950},
       SizingEdge::kRight,
       {100, 100, 1097, 874},
       SizingDimension::kHeight},
      {"top-left corner led by the width moves the top",
       SizingDimension::kHeight,
       {100, 100, 916, 739},
       {50, 80, 916, 739},
       SizingEdge::kTopLeft,
       {50, 63, 916, 739},
       SizingDimension::kHeight},
      {"top edge led by the height moves the right side",
       SizingDimension::kWidth,
       {100, 100, 916, 739},
       {100, 50, 916, 739},
       SizingEdge::kTop,
       {100, 50, 982, 739},
       SizingDimension::kWidth},
      {"bottom-left corner led by the height moves the left side",
       SizingDimension::kWidth,
       {100, 100, 916, 739},
       {60, 100, 916, 800},
       SizingEdge::kBottomLeft,
       {19, 100, 916, 800},
       SizingDimension::kWidth},
  };
  for (const Case& c : cases) {
    // Copied per case because the function writes the adjusted dimension back into it.
    SizingDimension last = c.lastAdjusted;
    SizingRect r =
        KeepAspectWhileSizing(c.proposed, c.current, c.edge, frameWidth, frameHeight, aspect, last);
    EXPECT_EQ(r, c.expected) << c.what << ": got " << r.left << "," << r.top << "," << r.right
                             << "," << r.bottom;
    EXPECT_EQ(last, c.adjusted) << c.what;
  }
}

}  // namespace
}  // namespace sorbeth
