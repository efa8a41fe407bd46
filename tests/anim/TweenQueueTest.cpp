/*
 * Tests CTweenQueue, a tween that runs its members one after another and reports finished when the
 * last one ends. The shared log stamps each value with the frame time, so a test can check when
 * each member started, including a member starting in the frame its predecessor ended and a delay
 * counted from that frame. Other tests cover instant members, an empty queue, Finish and Stop on
 * the whole queue, and a member completion that finishes or stops its queue through the registry.
 */
#include "anim/TweenQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/Easing.h"
#include "anim/TweenRegistry.h"

namespace sorbeth {
namespace {

// Tweens that write "name=value@now" into one shared log, and "name done" on completion.
struct CSequenceLog {
  // Every member writes here, so the order of lines shows the hand-over between members.
  std::vector<std::string> lines;
  unsigned now = 0;

  std::unique_ptr<TTween<int>> Make(const std::string& name, int from, int to, int duration,
                                    int delay = 0) {
    auto tween = std::make_unique<TTween<int>>(
        [this, name](int v) {
          lines.push_back(name + "=" + std::to_string(v) + "@" + std::to_string(now));
        },
        from, to, duration, kEaseLinear, delay);
    tween->SetCompletion([this, name] { lines.push_back(name + " done"); });
    return tween;
  }
  // Sets the stamp before updating, so values written during this update carry the frame time.
  bool Update(ITween& tween, unsigned time) {
    now = time;
    return tween.Update(time);
  }
};

TEST(TweenQueue, MembersPlayOneAfterAnother) {
  CSequenceLog log;
  CTweenQueue queue;
  queue.Add(log.Make("a", 0, 100, 500));
  queue.Add(log.Make("b", 0, 10, 500));
  EXPECT_FALSE(log.Update(queue, 1000));
  EXPECT_FALSE(log.Update(queue, 1250));
  // "a" reaches 100 at 1500, and "b" takes its first value, 0, in that same frame, so its 500 ms
  // run ends at 2000.
  EXPECT_FALSE(log.Update(queue, 1500));  // a ends; b starts in the same frame
  EXPECT_FALSE(log.Update(queue, 1750));
  // The ended member has been removed, leaving only "b".
  EXPECT_EQ(queue.Count(), 1u);
  EXPECT_TRUE(log.Update(queue, 2000));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a=0@1000", "a=50@1250", "a=100@1500", "a done",
                                                 "b=0@1500", "b=5@1750", "b=10@2000", "b done"}));
  EXPECT_TRUE(queue.IsEmpty());
}

TEST(TweenQueue, FollowerDelayCountsFromItsPredecessorsEnd) {
  CSequenceLog log;
  CTweenQueue queue;
  queue.Add(log.Make("a", 0, 100, 500));
  queue.Add(log.Make("b", 0, 10, 500, 200));
  log.Update(queue, 1000);
  log.Update(queue, 1600);  // a ended at 1500, seen at 1600: b's start is 1600 + 200
  // "b" starts at 1800 and runs 500 ms, so it is still unfinished at 2299.
  EXPECT_FALSE(log.Update(queue, 2299));
  EXPECT_TRUE(log.Update(queue, 2300));
}

// Members that end at their first update all finish in one frame.
TEST(TweenQueue, InstantMembersFinishInOneFrame) {
  CSequenceLog log;
  CTweenQueue queue;
  // From equals to, so each member ends at its first update and the next one starts in the same
  // frame.
  queue.Add(log.Make("a", 5, 5, 500));
  queue.Add(log.Make("b", 7, 7, 500));
  EXPECT_TRUE(log.Update(queue, 1000));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a=5@1000", "a done", "b=7@1000", "b done"}));
}

TEST(TweenQueue, EmptyQueueIsFinished) {
  CTweenQueue queue;
  // With no members, the first Update already reports the queue finished.
  EXPECT_TRUE(queue.Update(0));
}

TEST(TweenQueue, FinishCompletesEveryMemberInOrder) {
  CSequenceLog log;
  CTweenQueue queue;
  queue.Add(log.Make("a", 0, 100, 500));
  queue.Add(log.Make("b", 0, 10, 500));
  log.Update(queue, 0);
  log.Update(queue, 100);
  queue.Finish();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a=0@0", "a=20@100", "a=100@100", "a done",
                                                 "b=10@100", "b done"}));
  EXPECT_TRUE(queue.Update(200));
}

TEST(TweenQueue, StopRunsNoCompletion) {
  CSequenceLog log;
  CTweenQueue queue;
  queue.Add(log.Make("a", 0, 100, 500));
  queue.Add(log.Make("b", 0, 10, 500));
  log.Update(queue, 0);
  queue.Stop();
  EXPECT_TRUE(queue.Update(100));
  // Stop ends the queue after "a=0": "b" never runs and neither member completes.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a=0@0"}));
}

// A member's completion action may stop or finish the very queue that is updating it.
TEST(TweenQueue, MemberCompletionMayEndItsQueue) {
  for (bool finish : {false, true}) {
    CTweenRegistry registry;
    CSequenceLog log;
    auto queue = std::make_unique<CTweenQueue>();
    auto first = log.Make("a", 0, 100, 500);
    TweenHandle handle = 0;
    // Replaces the completion set by Make, so it logs "a done" itself. The handle is captured by
    // reference and assigned when the queue is registered, before any update.
    first->SetCompletion([&] {
      log.lines.push_back("a done");
      finish ? registry.Finish(handle) : registry.Stop(handle);
    });
    queue->Add(std::move(first));
    queue->Add(log.Make("b", 0, 10, 500));
    handle = registry.Register(std::move(queue));
    log.now = 0;
    registry.Update(0);
    log.now = 500;
    registry.Update(500);
    EXPECT_FALSE(registry.IsRunning(handle));
    const std::vector<std::string> expected =
        finish ? std::vector<std::string>{"a=0@0", "a=100@500", "a done", "b=10@500", "b done"}
               : std::vector<std::string>{"a=0@0", "a=100@500", "a done"};
    EXPECT_EQ(log.lines, expected) << (finish ? "finish" : "stop");
  }
}

}  // namespace
}  // namespace sorbeth
