#include "anim/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "anim/Easing.h"

namespace sorbeth {
namespace {

// A property that records every value a tween gives it, and a completion counter.
struct CProbe {
  std::vector<int> values;
  int completions = 0;

  TTween<int> Make(int from, int to, int duration, int ease = kEaseLinear, int delay = 0) {
    TTween<int> tween([this](int v) { values.push_back(v); }, from, to, duration, ease, delay);
    tween.SetCompletion([this] { ++completions; });
    return tween;
  }
  int Last() const { return values.empty() ? INT_MIN : values.back(); }
};

TEST(Tween, LinearValuesAreTruncatedTowardZero) {
  for (int sign : {1, -1}) {
    CProbe probe;
    TTween<int> tween = probe.Make(0, 100 * sign, 1000);
    EXPECT_FALSE(tween.Update(5000));  // the first update fixes the start time
    EXPECT_EQ(probe.Last(), 0);
    EXPECT_FALSE(tween.Update(5250));
    EXPECT_EQ(probe.Last(), 25 * sign);
    EXPECT_FALSE(tween.Update(5999));
    EXPECT_EQ(probe.Last(), 99 * sign);  // 99.9, never rounded up
    EXPECT_EQ(probe.completions, 0);
    EXPECT_TRUE(tween.Update(6000));
    EXPECT_EQ(probe.Last(), 100 * sign);
    EXPECT_EQ(probe.completions, 1);
    EXPECT_TRUE(tween.IsFinished());
  }
}

TEST(Tween, FinishedTweenDoesNothingMore) {
  CProbe probe;
  TTween<int> tween = probe.Make(0, 10, 100);
  tween.Update(0);
  tween.Update(100);
  const size_t calls = probe.values.size();
  EXPECT_TRUE(tween.Update(200));
  tween.Finish();
  EXPECT_EQ(probe.values.size(), calls);
  EXPECT_EQ(probe.completions, 1);
}

TEST(Tween, DelayHoldsTheStartValue) {
  CProbe probe;
  TTween<int> tween = probe.Make(0, 100, 1000, kEaseLinear, 500);
  EXPECT_FALSE(tween.Update(1000));
  EXPECT_FALSE(tween.Update(1500));
  EXPECT_EQ(probe.values, (std::vector<int>{0, 0}));
  EXPECT_FALSE(tween.Update(1750));
  EXPECT_EQ(probe.Last(), 25);
  EXPECT_FALSE(tween.Update(2499));
  EXPECT_TRUE(tween.Update(2500));
  EXPECT_EQ(probe.Last(), 100);
}

// The end is judged by value: equal start and end values finish at once, whatever the delay.
TEST(Tween, EqualStartAndEndFinishAtTheFirstUpdate) {
  CProbe probe;
  TTween<int> tween = probe.Make(40, 40, 1000, kEaseInOutBack, 300);
  EXPECT_TRUE(tween.Update(100));
  EXPECT_EQ(probe.values, (std::vector<int>{40}));
  EXPECT_EQ(probe.completions, 1);
}

TEST(Tween, CurveThatReachesTheEndEarlyEndsThere) {
  // 1 - 0.0001^5 rounds to exactly 1, so the value is the end value one millisecond early.
  CProbe probe;
  TTween<int> tween = probe.Make(0, 100, 10000, kEaseOutQuint);
  tween.Update(0);
  EXPECT_FALSE(tween.Update(9000));
  EXPECT_TRUE(tween.Update(9999));
  EXPECT_EQ(probe.Last(), 100);
  EXPECT_EQ(probe.completions, 1);
}

TEST(Tween, ZeroDurationTakesItsEndValueAtItsFirstUpdateOnceTheDelayIsOver) {
  CProbe probe;
  TTween<int> delayed = probe.Make(0, 255, 0, kEaseLinear, 100);
  EXPECT_FALSE(delayed.Update(1000));
  EXPECT_TRUE(delayed.Update(1100));
  EXPECT_EQ(probe.values, (std::vector<int>{0, 255}));
  EXPECT_EQ(probe.completions, 1);

  CProbe at;
  TTween<int> instant = at.Make(0, 255, 0);
  EXPECT_TRUE(instant.Update(1000));
  EXPECT_EQ(at.values, (std::vector<int>{255}));
}

TEST(Tween, OvershootingCurvePassesTheEndBeforeSettling) {
  CProbe probe;
  TTween<int> tween = probe.Make(0, 100, 1000, kEaseOutBack);
  bool finished = false;
  for (unsigned now = 0; !finished && now <= 1000; now += 50) finished = tween.Update(now);
  EXPECT_TRUE(finished);
  EXPECT_GT(*std::max_element(probe.values.begin(), probe.values.end()), 100);
  EXPECT_EQ(probe.Last(), 100);
}

TEST(Tween, YoyoRunsBackAndEndsOnTheStartValue) {
  CProbe probe;
  TTween<int> tween = probe.Make(0, 100, 500);
  tween.SetYoyo(1);
  EXPECT_FALSE(tween.Update(0));
  EXPECT_FALSE(tween.Update(500));  // at the end value: reverse
  EXPECT_TRUE(tween.IsReversed());
  EXPECT_FALSE(tween.Update(750));
  EXPECT_EQ(probe.Last(), 50);
  EXPECT_FALSE(tween.Update(900));
  EXPECT_EQ(probe.Last(), 20);
  EXPECT_TRUE(tween.Update(1000));
  EXPECT_EQ(probe.values, (std::vector<int>{0, 100, 50, 20, 0}));
  EXPECT_EQ(probe.completions, 1);
}

TEST(Tween, RepeatTwoRunsThreeTimesFromTheStart) {
  CProbe probe;
  TTween<int> tween = probe.Make(0, 100, 100);
  tween.SetRepeat(2);
  int ends = 0;
  unsigned finishedAt = 0;
  for (unsigned now = 0; now <= 400 && finishedAt == 0; now += 10) {
    if (tween.Update(now)) finishedAt = now;
    if (probe.Last() == 100) ++ends;
  }
  EXPECT_EQ(finishedAt, 300u);
  EXPECT_EQ(ends, 3);
  EXPECT_EQ(probe.values[11], 10);  // t = 110: the second run starts again from 0
  EXPECT_EQ(probe.completions, 1);
}

// Repetitions keep their rhythm: the next run starts at the previous run's end time, not at
// the (later) frame in which the end was seen.
TEST(Tween, NextRunStartsAtThePreviousEndTime) {
  CProbe probe;
  TTween<int> tween = probe.Make(0, 100, 100);
  tween.SetRepeat(1);
  tween.Update(0);
  EXPECT_FALSE(tween.Update(130));  // sees the first end late
  EXPECT_FALSE(tween.Update(150));
  EXPECT_EQ(probe.Last(), 50);
}

TEST(Tween, EndlessRepeatOnlyEndsWhenFinished) {
  CProbe probe;
  TTween<int> tween = probe.Make(0, 100, 100);
  tween.SetRepeat(-1);
  for (unsigned now = 0; now <= 5000; now += 25) ASSERT_FALSE(tween.Update(now));
  tween.Update(5010);
  EXPECT_EQ(probe.Last(), 10);
  tween.Finish();
  EXPECT_EQ(probe.Last(), 100);
  EXPECT_EQ(probe.completions, 1);
  EXPECT_TRUE(tween.Update(5020));
  tween.Finish();
  EXPECT_EQ(probe.completions, 1);
}

TEST(Tween, FinishJumpsToTheFinalValue) {
  struct SCase {
    int yoyo;
    int expected;
  };
  // An odd number of reversals still to come ends on the current start value.
  for (const SCase c : {SCase{0, 100}, SCase{1, 0}, SCase{2, 100}, SCase{3, 0}, SCase{-1, 100}}) {
    CProbe probe;
    TTween<int> tween = probe.Make(0, 100, 1000);
    tween.SetYoyo(c.yoyo);
    tween.Update(0);
    tween.Update(300);
    tween.Finish();
    EXPECT_EQ(probe.Last(), c.expected) << "yoyo " << c.yoyo;
    EXPECT_EQ(probe.completions, 1);
  }
  // After one reversal the current start is the old end.
  CProbe probe;
  TTween<int> tween = probe.Make(0, 100, 100);
  tween.SetYoyo(2);
  tween.Update(0);
  tween.Update(100);
  tween.Finish();
  EXPECT_EQ(probe.Last(), 100);
}

TEST(Tween, StopLeavesTheValueAndRunsNoCompletion) {
  CProbe probe;
  TTween<int> tween = probe.Make(0, 100, 1000);
  tween.Update(0);
  tween.Update(400);
  tween.Stop();
  EXPECT_TRUE(tween.Update(500));
  tween.Finish();
  EXPECT_EQ(probe.values, (std::vector<int>{0, 40}));
  EXPECT_EQ(probe.completions, 0);
}

// A completion action that finishes its own tween again (through whatever owns it) must not
// run twice.
TEST(Tween, CompletionRunsOnceEvenWhenItReentersTheTween) {
  int completions = 0;
  TTween<int> tween([](int) {}, 0, 10, 10);
  tween.SetCompletion([&] {
    ++completions;
    tween.Finish();
  });
  tween.Update(0);
  tween.Update(10);
  EXPECT_EQ(completions, 1);
}

TEST(Tween, OutOfRangeValuesSaturate) {
  EXPECT_EQ(TruncateTweenValue(-2.5), -2);
  EXPECT_EQ(TruncateTweenValue(1e30), INT_MAX);
  EXPECT_EQ(TruncateTweenValue(-1e30), INT_MIN);
  EXPECT_EQ(TruncateTweenValue(std::nan("")), 0);
}

}  // namespace
}  // namespace sorbeth
