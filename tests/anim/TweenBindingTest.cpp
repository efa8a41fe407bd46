/*
 * Tests CTweenBinding, which collects tween handles registered in a CTweenRegistry and reports
 * busy while any of them is still registered. The binding can finish or stop its tweens together,
 * and destroying it also stops them. A fixture registers logging int tweens and adds them to a
 * binding. Further tests check that property setters reach the named setter of an object held only
 * weakly, and the name lookups of text tween types and properties.
 */
#include "anim/TweenBinding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/TextTweenInfo.h"

namespace sorbeth {
namespace {

// Stands in for a display object: the six setters tweens drive.
struct CFakeObject {
  // Each setter call is recorded as "name value", so a test can check which setter was reached.
  std::vector<std::string> calls;
  void SetLeft(int v) { calls.push_back("left " + std::to_string(v)); }
  void SetTop(int v) { calls.push_back("top " + std::to_string(v)); }
  void SetAlpha(int v) { calls.push_back("alpha " + std::to_string(v)); }
  void SetXScale(int v) { calls.push_back("xscale " + std::to_string(v)); }
  void SetYScale(int v) { calls.push_back("yscale " + std::to_string(v)); }
  void SetRotate(int v) { calls.push_back("rotate " + std::to_string(v)); }
};

struct CBindingFixture : ::testing::Test {
  CTweenRegistry registry;
  std::vector<std::string> log;

  // Each tween runs from 0 to `to` over `duration`, logging "name=value" on each value and "name
  // done" on completion.
  TweenHandle Bind(CTweenBinding& binding, const std::string& name, int to, int duration) {
    auto tween = std::make_unique<TTween<int>>(
        [this, name](int v) { log.push_back(name + "=" + std::to_string(v)); }, 0, to, duration);
    tween->SetCompletion([this, name] { log.push_back(name + " done"); });
    const TweenHandle handle = registry.Register(std::move(tween));
    binding.AddTween(handle);
    return handle;
  }
};

TEST_F(CBindingFixture, BusyWhileABoundTweenIsRegistered) {
  CTweenBinding binding(registry);
  EXPECT_FALSE(binding.IsBusy());
  Bind(binding, "a", 10, 100);
  Bind(binding, "b", 10, 300);
  // The first update fixes both start times; at 100 "a" has ended but "b" runs until 300.
  registry.Update(0);
  registry.Update(100);
  EXPECT_TRUE(binding.IsBusy());
  registry.Update(300);
  EXPECT_FALSE(binding.IsBusy());
}

TEST_F(CBindingFixture, ALayerTweenedAgainAndAgainKeepsAShortList) {
  CTweenBinding binding(registry);
  unsigned now = 0;
  // A thousand 10 ms tweens, each started and finished, all on one binding.
  for (int i = 0; i < 1000; ++i) {
    Bind(binding, "t", 10, 10);
    registry.Update(now);
    registry.Update(now += 10);
  }
  // Ended handles are swept once the list has doubled, never one by one on each add.
  EXPECT_LE(binding.Handles().size(), 32u);
  EXPECT_FALSE(binding.IsBusy());
}

TEST_F(CBindingFixture, ManyRunningTweensOnOneOwnerAreAllKept) {
  CTweenBinding binding(registry);
  for (int i = 0; i < 100; ++i) Bind(binding, "t", 10, 100);
  // Running tweens are never swept, so all 100 handles stay.
  EXPECT_EQ(binding.Handles().size(), 100u);
  EXPECT_TRUE(binding.IsBusy());
}

TEST_F(CBindingFixture, FinishTweensCompletesEachInHandleOrder) {
  CTweenBinding binding(registry);
  Bind(binding, "a", 10, 100);
  Bind(binding, "b", 20, 100);
  registry.Update(0);
  // Drops the "a=0" and "b=0" of the first update, leaving only what finishing writes.
  log.clear();
  binding.FinishTweens();
  // Each tween writes its end value and then its completion before the next one starts; the
  // binding then holds no handles.
  EXPECT_EQ(log, (std::vector<std::string>{"a=10", "a done", "b=20", "b done"}));
  EXPECT_TRUE(binding.Handles().empty());
}

TEST_F(CBindingFixture, StopTweensAndDestructionLeaveValuesWithoutCompletion) {
  auto binding = std::make_unique<CTweenBinding>(registry);
  Bind(*binding, "a", 10, 100);
  CTweenBinding other(registry);
  Bind(other, "b", 10, 100);
  registry.Update(0);
  log.clear();
  binding.reset();
  other.StopTweens();
  registry.Update(50);
  EXPECT_TRUE(log.empty());
  // Both destruction and StopTweens removed the tweens: nothing is logged, and the next update
  // leaves the registry empty.
  EXPECT_EQ(registry.Count(), 0u);
}

// A completion that removes the layer (and with it the binding) while its tweens are being
// finished: the remaining tweens are still finished.
TEST_F(CBindingFixture, CompletionMayDestroyTheBindingsOwner) {
  auto binding = std::make_unique<CTweenBinding>(registry);
  auto tween = std::make_unique<TTween<int>>([](int) {}, 0, 1, 100);
  // The first tween's completion destroys the binding in the middle of FinishTweens.
  tween->SetCompletion([&] { binding.reset(); });
  binding->AddTween(registry.Register(std::move(tween)));
  Bind(*binding, "b", 5, 100);
  registry.Update(0);
  binding->FinishTweens();
  EXPECT_EQ(binding, nullptr);
  // "b=0" comes from the update at 0, since the log was not cleared; "b" still reaches 5 and
  // completes after the binding is gone.
  EXPECT_EQ(log, (std::vector<std::string>{"b=0", "b=5", "b done"}));
}

TEST(TweenProperty, SettersReachTheNamedProperty) {
  auto object = std::make_shared<CFakeObject>();
  for (const char* name : {"left", "top", "alpha", "xscale", "yscale", "rotate"}) {
    const int property = FindTweenProperty(name);
    ASSERT_GE(property, 0) << name;
    MakePropertySetter(object, property)(7);
    EXPECT_EQ(object->calls.back(), std::string(name) + " 7");
  }
  EXPECT_EQ(FindTweenProperty("width"), -1);
  // The "none" property yields an empty function object.
  EXPECT_FALSE(MakePropertySetter(object, kTweenPropertyNone));
}

TEST(TweenProperty, SetterOfARemovedObjectDoesNothing) {
  auto object = std::make_shared<CFakeObject>();
  auto setter = MakePropertySetter(object, kTweenAlpha);
  std::weak_ptr<CFakeObject> watch = object;
  object.reset();
  EXPECT_TRUE(watch.expired());  // the tween does not keep it alive
  // The setter holds only a weak reference, so calling it after the object is gone must do
  // nothing.
  setter(3);
}

TEST(TextTweenInfo, NamesOfTypesAndProperties) {
  EXPECT_EQ(FindTextTweenType("in"), kTextTweenIn);
  EXPECT_EQ(FindTextTweenType("backlog_up_out"), kTextTweenBacklogUpOut);
  EXPECT_EQ(FindTextTweenType("fade"), -1);
  EXPECT_TRUE(IsAppearingTextTweenType(FindTextTweenType("backlog_up_in")));
  EXPECT_TRUE(IsAppearingTextTweenType(FindTextTweenType("show")));
  EXPECT_FALSE(IsAppearingTextTweenType(FindTextTweenType("hide")));
  EXPECT_FALSE(IsAppearingTextTweenType(FindTextTweenType("backlog_down_out")));
  // Starts true to show that the lookup resets the flag for a name without the "entire" prefix.
  bool entire = true;
  EXPECT_EQ(FindTextTweenProperty("alpha", entire), kTweenAlpha);
  EXPECT_FALSE(entire);
  EXPECT_EQ(FindTextTweenProperty("entirerotate", entire), kTweenRotate);
  EXPECT_TRUE(entire);
  // "entire" alone names no property: -1, with the flag false.
  EXPECT_EQ(FindTextTweenProperty("entire", entire), -1);
  EXPECT_FALSE(entire);
  const CTextTweenInfo record;
  EXPECT_EQ(record.param, kTweenPropertyNone);
  // A default record uses ease index 31, which the easing table treats as linear.
  EXPECT_EQ(record.ease, 31);
}

}  // namespace
}  // namespace sorbeth
