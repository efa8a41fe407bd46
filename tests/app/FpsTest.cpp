#include <gtest/gtest.h>

#include <vector>

#include "app/Fps.h"

namespace sorbeth {
namespace {

// A clock that only moves when the test or the pacer's sleep moves it.
class CFakeClock : public IClock {
 public:
  uint32_t Now() override { return now; }
  void Sleep(uint32_t milliseconds) override {
    sleeps.push_back(milliseconds);
    now += milliseconds;
  }
  uint32_t now = 1000;
  std::vector<uint32_t> sleeps;
};

class FpsTest : public ::testing::Test {
 protected:
  // One frame: the pacing step, then an update that takes `updateMs`. Returns the drop flag.
  bool Frame(uint32_t updateMs) {
    clock_.sleeps.clear();
    fps_.Step();
    bool dropped = fps_.DropDraw();
    clock_.now += updateMs;
    return dropped;
  }
  // The frame's ideal start in 1/1024 ms: the time the pacer waited for plus the error it carries.
  int64_t Ideal() const {
    return int64_t{fps_.NowMilliseconds()} * CFps::kUnitsPerMillisecond + fps_.CarriedError();
  }
  uint32_t Slept() const {
    uint32_t total = 0;
    for (uint32_t s : clock_.sleeps) total += s;
    return total;
  }

  CFakeClock clock_;
  CFps fps_{clock_};
};

TEST_F(FpsTest, PeriodKeepsItsFractionInUnitsOf1024th) {
  EXPECT_EQ(fps_.Period(), 17066);
  CFps zero(clock_, 0);
  EXPECT_EQ(zero.Period(), 17066);
  CFps thirty(clock_, 30);
  EXPECT_EQ(thirty.Period(), 34133);
}

TEST_F(FpsTest, ShortUpdatesSleepTheRestAndNeverDrop) {
  // First frame: the full period is waited, 16 ms, leaving 682 units of error.
  EXPECT_FALSE(Frame(5));
  EXPECT_EQ(Slept(), 16u);
  EXPECT_EQ(fps_.NowMilliseconds(), 1016u);
  EXPECT_EQ(fps_.CarriedError(), 682);
  const int64_t first = Ideal();
  const uint32_t expectedSleeps[] = {12, 11, 12};
  for (uint32_t expected : expectedSleeps) {
    EXPECT_FALSE(Frame(5));
    EXPECT_EQ(Slept(), expected);
  }
  for (int frame = 5; frame <= 600; ++frame) {
    EXPECT_FALSE(Frame(5)) << frame;
    EXPECT_TRUE(Slept() == 11 || Slept() == 12) << frame;
    // The error stays below a millisecond, and the frames keep the exact period: no drift.
    EXPECT_GE(fps_.CarriedError(), 0);
    EXPECT_LT(fps_.CarriedError(), 1024);
    EXPECT_EQ(Ideal(), first + int64_t{frame - 1} * 17066) << frame;
  }
}

TEST_F(FpsTest, SlowUpdateDropsTheNextDrawsUntilCaughtUp) {
  for (int i = 0; i < 10; ++i) Frame(5);
  const int64_t before = Ideal();
  ASSERT_EQ(fps_.CarriedError(), 676);
  EXPECT_FALSE(Frame(40));  // the frame whose update takes 40 ms
  ASSERT_EQ(fps_.CarriedError(), 334);
  // Next frame: 40 ms passed against a period of 17.066 ms; late by 23894 - 334 units.
  EXPECT_TRUE(Frame(5));
  EXPECT_EQ(fps_.CarriedError(), -23894 + 334);
  EXPECT_TRUE(clock_.sleeps.empty());
  // Still late by 11948 - 334 units: this draw is dropped too. Updates are never skipped.
  EXPECT_TRUE(Frame(5));
  EXPECT_EQ(fps_.CarriedError(), -11948 + 334);
  // Caught up with 332 units to spare (less than a millisecond: no sleep), then paced again.
  EXPECT_FALSE(Frame(5));
  EXPECT_EQ(fps_.CarriedError(), 332);
  EXPECT_TRUE(clock_.sleeps.empty());
  EXPECT_FALSE(Frame(5));
  EXPECT_EQ(Slept(), 11u);
  // The timeline lost no frame.
  EXPECT_EQ(Ideal(), before + 5 * 17066);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(Frame(5));
}

TEST_F(FpsTest, APauseOfASecondResetsInsteadOfCatchingUp) {
  struct Case {
    uint32_t pauseMs;
    bool resets;
  };
  // The gap counts from the end of the last wait; 1000 ms is 1024000 units, just past 1023999.
  const Case cases[] = {{2000, true}, {1000, true}, {999, false}};
  for (const Case& c : cases) {
    CFakeClock clock;
    CFps fps(clock);
    for (int i = 0; i < 10; ++i) {
      fps.Step();
      clock.now += 5;
    }
    clock.now += c.pauseMs - 5;  // the window was dragged: no frames
    clock.sleeps.clear();
    fps.Step();
    EXPECT_TRUE(clock.sleeps.empty()) << c.pauseMs;
    EXPECT_EQ(fps.DropDraw(), !c.resets) << c.pauseMs;
    if (c.resets) {
      EXPECT_EQ(fps.CarriedError(), 0) << c.pauseMs;
      // The next frame is paced from the pause's end: it waits, and no burst follows.
      clock.now += 5;
      fps.Step();
      EXPECT_FALSE(fps.DropDraw());
      ASSERT_EQ(clock.sleeps.size(), 1u);
      EXPECT_EQ(clock.sleeps[0], 11u);
    } else {
      // Without the reset the pacer is far behind and drops draws to catch up.
      EXPECT_LT(fps.CarriedError(), -17066 * 50) << c.pauseMs;
    }
  }
}

TEST_F(FpsTest, WhileSkippingFramesRunBackToBack) {
  for (int i = 0; i < 5; ++i) Frame(5);
  fps_.SetFreeRun(true);
  for (int i = 0; i < 50; ++i) {
    EXPECT_FALSE(Frame(40));  // even slow frames are drawn
    EXPECT_TRUE(clock_.sleeps.empty());
    EXPECT_EQ(fps_.NowMilliseconds(), clock_.now - 40);
  }
  // Leaving free run starts the pacing afresh: the first frame waits a full period.
  fps_.SetFreeRun(false);
  EXPECT_FALSE(Frame(5));
  EXPECT_EQ(Slept(), 16u);
}

}  // namespace
}  // namespace sorbeth
