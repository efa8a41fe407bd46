#include "anim/TweenRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sorbeth {
namespace {

// A linear tween on `value` that counts its completions and its destruction.
struct CTracked {
  int value = -1;
  int completions = 0;
  int destroyed = 0;

  std::unique_ptr<ITween> Make(int from, int to, int duration,
                               std::function<void()> completion = nullptr) {
    struct CCounted final : ITween {
      std::unique_ptr<TTween<int>> inner;
      int* destroyed;
      ~CCounted() override { ++*destroyed; }
      bool Update(unsigned now) override { return inner->Update(now); }
      void Stop() override { inner->Stop(); }
      void Finish() override { inner->Finish(); }
    };
    auto tween = std::make_unique<CCounted>();
    tween->inner = std::make_unique<TTween<int>>([this](int v) { value = v; }, from, to, duration);
    tween->inner->SetCompletion([this, completion] {
      ++completions;
      if (completion) completion();
    });
    tween->destroyed = &destroyed;
    return tween;
  }
};

TEST(TweenRegistry, AdvancesEveryTweenAndDestroysFinishedOnes) {
  CTweenRegistry registry;
  CTracked a, b;
  const TweenHandle ha = registry.Register(a.Make(0, 100, 1000));
  const TweenHandle hb = registry.Register(b.Make(0, 10, 200));
  EXPECT_EQ(ha, 1);
  EXPECT_EQ(hb, 2);
  EXPECT_EQ(registry.Register(nullptr), 0);

  registry.Update(1000);
  registry.Update(1100);
  EXPECT_EQ(a.value, 10);
  EXPECT_EQ(b.value, 5);
  registry.Update(1200);
  EXPECT_EQ(b.completions, 1);
  EXPECT_EQ(b.destroyed, 1);
  EXPECT_FALSE(registry.IsRunning(hb));
  EXPECT_TRUE(registry.IsRunning(ha));
  EXPECT_EQ(registry.Count(), 1u);

  // A gone handle is a harmless key; new handles keep counting up.
  registry.Finish(hb);
  registry.Stop(hb);
  EXPECT_EQ(b.completions, 1);
  EXPECT_EQ(registry.Register(b.Make(0, 1, 1)), 3);
}

TEST(TweenRegistry, FinishAndStopActOnLiveTweens) {
  CTweenRegistry registry;
  CTracked a, b;
  const TweenHandle ha = registry.Register(a.Make(0, 100, 1000));
  const TweenHandle hb = registry.Register(b.Make(0, 100, 1000));
  registry.Update(0);
  registry.Update(300);
  registry.Finish(ha);
  registry.Stop(hb);
  EXPECT_EQ(a.value, 100);
  EXPECT_EQ(a.completions, 1);
  EXPECT_EQ(b.value, 30);
  EXPECT_EQ(b.completions, 0);
  // Both stay registered until the next update collects them.
  EXPECT_TRUE(registry.IsRunning(ha));
  registry.Update(400);
  EXPECT_EQ(registry.Count(), 0u);
  EXPECT_EQ(a.destroyed + b.destroyed, 2);
  EXPECT_EQ(b.value, 30);
}

// A completion action that starts a new tween: it waits for the next frame, yet is visible to
// lookups at once.
TEST(TweenRegistry, TweensRegisteredDuringAnUpdateRunFromTheNextFrame) {
  CTweenRegistry registry;
  CTracked first, second;
  TweenHandle follower = 0;
  registry.Register(first.Make(0, 1, 100, [&] {
    follower = registry.Register(second.Make(50, 60, 100));
    EXPECT_TRUE(registry.IsRunning(follower));
  }));
  registry.Update(0);
  registry.Update(100);
  EXPECT_EQ(follower, 2);
  EXPECT_EQ(second.value, -1);  // not updated in the frame that created it
  registry.Update(150);
  EXPECT_EQ(second.value, 50);  // its first update fixes its start
  registry.Update(250);
  EXPECT_EQ(second.value, 60);
  EXPECT_FALSE(registry.IsRunning(follower));
}

TEST(TweenRegistry, PendingTweenCanBeFinishedBeforeItRuns) {
  CTweenRegistry registry;
  CTracked first, second;
  registry.Register(first.Make(0, 1, 0, [&] {
    const TweenHandle h = registry.Register(second.Make(0, 9, 100));
    registry.Finish(h);
  }));
  registry.Update(0);
  registry.Update(1);
  EXPECT_EQ(second.value, 9);
  EXPECT_EQ(second.completions, 1);
  registry.Update(2);
  EXPECT_EQ(registry.Count(), 0u);
}

// Completion actions reach other tweens in the middle of the walk: one already destroyed in
// this pass, and one not yet visited.
TEST(TweenRegistry, CompletionsMayReachTweensAroundThem) {
  CTweenRegistry registry;
  CTracked a, b, c;
  const TweenHandle ha = registry.Register(a.Make(0, 1, 100));
  TweenHandle hc = 0;
  registry.Register(b.Make(0, 1, 100, [&] {
    registry.Finish(ha);  // destroyed earlier in this pass
    registry.Stop(hc);    // later in the map
  }));
  hc = registry.Register(c.Make(0, 100, 1000));
  registry.Update(0);
  registry.Update(100);
  EXPECT_EQ(a.completions, 1);
  EXPECT_EQ(c.value, 0);
  EXPECT_EQ(c.completions, 0);
  EXPECT_EQ(registry.Count(), 0u);
}

TEST(TweenRegistry, ClearDestroysEverythingWithoutCompletion) {
  CTracked a;
  {
    CTweenRegistry registry;
    registry.Register(a.Make(0, 100, 1000));
    registry.Register(a.Make(0, 100, 1000));
    registry.Update(0);
    registry.Clear();
    EXPECT_EQ(a.destroyed, 2);
    EXPECT_EQ(registry.Count(), 0u);
    registry.Register(a.Make(0, 100, 1000));
  }
  EXPECT_EQ(a.destroyed, 3);  // the registry's own destruction releases the rest
  EXPECT_EQ(a.completions, 0);
}

TEST(TweenRegistry, ProcessWideFunctionsShareOneRegistry) {
  CTracked a;
  const TweenHandle h = RegisterTween(a.Make(0, 100, 100));
  EXPECT_TRUE(IsTweenRunning(h));
  UpdateTweens(10);
  UpdateTweens(60);
  EXPECT_EQ(a.value, 50);
  FinishTween(h);
  EXPECT_EQ(a.value, 100);
  const TweenHandle stopped = RegisterTween(a.Make(0, 100, 100));
  StopTween(stopped);
  UpdateTweens(70);
  EXPECT_FALSE(IsTweenRunning(h));
  EXPECT_FALSE(IsTweenRunning(stopped));
  RegisterTween(a.Make(0, 100, 100));
  ReleaseTweens();
  EXPECT_EQ(CTweenRegistry::Instance().Count(), 0u);
  EXPECT_EQ(a.destroyed, 3);
  EXPECT_EQ(a.completions, 1);
}

}  // namespace
}  // namespace sorbeth
