// The tween tags on a real screen context and a virtual clock: layer tweens and their timing,
// repetitions and reversals, tween sets, the scenario wait of "sync", removal on completion, the
// layer tag records, message-window targets and the text effect records.
#include <gtest/gtest.h>

#include "DisplayHarness.h"
#include "display/DisplayObject.h"
#include "engine/SaveData.h"

namespace sorbeth::test {
namespace {

Files TweenFiles(const std::string& script) {
  return {{"main.iet", script},
          {"red.png", EncodeImage(*MakeImage(4, 4, ISurface::PIXEL_X8R8G8B8,
                                             [](int, int) { return 0xFFFF0000u; }))}};
}

// Two layers "a" and "b" on the front page, then `script`.
Files LayerScript(const std::string& script) {
  return TweenFiles("[lyc id=a file=red.png][lyc id=b file=red.png][flip]" + script);
}

CSaveData::Records& Records(CDisplayHarness& h) {
  return h.engine->SaveData().LayerRecords();
}

// Lists the tag names of the records saved for one layer, in their stored order, so a test can
// check which tags a reload would replay for it.
std::vector<std::string> RecordNames(CDisplayHarness& h, const std::string& id) {
  std::vector<std::string> names;
  for (const CScriptBlock& record : Records(h)[id]) names.push_back(record.name);
  return names;
}

// Reads the layer's current left edge; the layer must still exist, since a removed layer is looked
// up as nullptr (see the delete test).
int Left(CDisplayHarness& h, const std::string& id) {
  return h.screen.FindLayer(id)->GetLeft();
}

// Worked values: after 250 of 1000 ms the left is 10 + 100 * 0.25 = 35, and after 999 ms it is 10
// + 99.9, truncated to 109.
TEST(TweenTags, LinearLeftTweenTruncatesAndRecordsItsFinalValue) {
  CDisplayHarness h(
      LayerScript("[lyprop id=a top=3][lytween id=a param=left from=10 to=110 msec=1000][stop]"));
  ASSERT_FALSE(h.Boot());
  // The first frame runs the script up to `[stop]`, which creates the tween.
  h.Frame(1);
  EXPECT_EQ(Left(h, "a"), 10);  // set to "from" at once
  EXPECT_TRUE(h.screen.FindLayer("a")->IsBusy());
  h.Frame(1);  // the first update starts the clock
  h.Frame(250);
  EXPECT_EQ(Left(h, "a"), 35);
  h.Frame(749);
  EXPECT_EQ(Left(h, "a"), 109);  // 109.9, truncated
  h.Frame(1);
  EXPECT_EQ(Left(h, "a"), 110);
  EXPECT_FALSE(h.screen.FindLayer("a")->IsBusy());
  // The tween is saved as the property it leaves behind, merged into the layer's lyprop record.
  EXPECT_EQ(RecordNames(h, "a"), (std::vector<std::string>{"lyc", "lyprop"}));
  const CScriptBlock& lyprop = Records(h)["a"][1];
  EXPECT_EQ(lyprop.Get("left"), "110");
  EXPECT_EQ(lyprop.Get("top"), "3");
}

// With msec=100 and a sample every 50 ms, "repeat=2" gives three forward passes, ending at 300 ms.
// "yoyo=1" goes out and back once, ending at 0. "yoyo=2" goes out, back and out again.
TEST(TweenTags, RepetitionsAndReversals) {
  struct Case {
    const char* attributes;
    std::vector<int> values;  // every 50 ms from the first update
    const char* recorded;     // the value of the lyprop record
  };
  const Case cases[] = {
      {"repeat=2", {0, 50, 100, 50, 100, 50, 100, 100}, "100"},
      {"yoyo=1", {0, 50, 100, 50, 0, 0, 0, 0}, "0"},
      {"yoyo=2", {0, 50, 100, 50, 0, 50, 100, 100}, "100"},
      // "yoyo" counts only without "repeat".
      {"repeat=0 yoyo=1", {0, 50, 100, 100, 100, 100, 100, 100}, "100"},
  };
  for (const Case& c : cases) {
    CDisplayHarness h(LayerScript(std::string("[lytween id=a param=left from=0 to=100 msec=100 ") +
                                  c.attributes + "][stop]"));
    ASSERT_FALSE(h.Boot());
    h.Frame(1);
    std::vector<int> values;
    for (int i = 0; i < 8; ++i) {
      // The 1 ms first step only starts the tween clock, so sample i is taken 50 * i ms into the
      // tween.
      h.Frame(i == 0 ? 1 : 50);
      values.push_back(Left(h, "a"));
    }
    EXPECT_EQ(values, c.values) << c.attributes;
    EXPECT_FALSE(h.screen.FindLayer("a")->IsBusy()) << c.attributes;
    // The saved lyprop keeps the value where the last pass stopped.
    EXPECT_EQ(Records(h)["a"].back().Get("left"), c.recorded) << c.attributes;
  }
}

// Worked values: after 499 ms the first member is at 10 * 499 / 500 = 9.98, truncated to 9. After
// another 499 ms the second member is also at 9.
TEST(TweenTags, TweenSetPlaysItsMembersOneAfterAnother) {
  CDisplayHarness h(LayerScript(
      "[lyprop id=b top=7][flip][tweenset][lytween id=a param=left from=0 to=10 msec=500]"
      "[lytween id=b param=top from=0 to=10 msec=500][/tweenset][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  EXPECT_EQ(h.screen.FindLayer("b")->GetTop(), 7);  // members are not set to "from" at once
  h.Frame(1);
  h.Frame(499);
  EXPECT_EQ(Left(h, "a"), 9);
  EXPECT_EQ(h.screen.FindLayer("b")->GetTop(), 7);
  h.Frame(1);  // the first ends and the second starts in the same frame
  EXPECT_EQ(Left(h, "a"), 10);
  EXPECT_EQ(h.screen.FindLayer("b")->GetTop(), 0);
  h.Frame(499);
  EXPECT_EQ(h.screen.FindLayer("b")->GetTop(), 9);
  // The set is bound to both layers until it ends, 1000 ms after it started.
  EXPECT_TRUE(h.screen.FindLayer("a")->IsBusy());
  h.Frame(1);
  EXPECT_EQ(h.screen.FindLayer("b")->GetTop(), 10);
  EXPECT_FALSE(h.screen.FindLayer("a")->IsBusy());
  EXPECT_FALSE(h.screen.FindLayer("b")->IsBusy());
}

// 150 + 149 = 299 ms is still short of the 300 ms tween, so the scenario must still be waiting.
// The wait ends only at 300.
TEST(TweenTags, SyncHoldsTheScenarioUntilTheTweenEnds) {
  CDisplayHarness h(LayerScript(
      "[lytween id=a param=alpha from=0 to=255 msec=300 sync=1][var name=after data=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  EXPECT_EQ(h.engine->State(), TimedWait);
  h.Frame(1);
  // 13 is sent as a click and 17 is held for skipping. Neither may end a `sync` wait.
  h.keys.triggered = {13};  // neither a click nor skipping ends it
  h.keys.down = {17};
  h.Frame(150);
  h.keys.down.clear();
  h.Frame(149);
  EXPECT_EQ(h.Var("after"), "<absent>");
  EXPECT_EQ(h.engine->State(), TimedWait);
  h.Frame(1);
  EXPECT_EQ(h.Var("after"), "1");
  EXPECT_EQ(h.engine->State(), Stopped);
}

// With equal ends there is nothing to animate, so the wait ends at the first update despite
// msec=1000 and delay=500.
TEST(TweenTags, EqualEndsEndTheSyncWaitAtTheFirstUpdate) {
  CDisplayHarness h(LayerScript(
      "[lytween id=a param=left from=5 to=5 msec=1000 delay=500 sync=1][var name=after data=1]"
      "[stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  EXPECT_EQ(h.engine->State(), TimedWait);
  h.Frame(1);
  EXPECT_EQ(h.Var("after"), "1");
}

// After 100 ms, "a" is gone together with its records, while "b", whose removing tween also has
// sync=1, still exists.
TEST(TweenTags, DeleteRemovesTheLayerWhenTheTweenEndsUnlessItSyncs) {
  CDisplayHarness h(
      LayerScript("[lytween id=a param=left from=0 to=5 msec=100 delete=1]"
                  "[lytween id=b param=left from=0 to=5 msec=100 delete=1 sync=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  // A removing tween is replayed as it is; a synchronised one is not.
  EXPECT_EQ(RecordNames(h, "a"), (std::vector<std::string>{"lyc", "lytween"}));
  EXPECT_EQ(RecordNames(h, "b"), (std::vector<std::string>{"lyc", "lytween"}));
  h.Frame(1);
  h.Frame(100);
  EXPECT_EQ(h.screen.FindLayer("a"), nullptr);
  EXPECT_EQ(Records(h).count("a"), 0u);
  EXPECT_NE(h.screen.FindLayer("b"), nullptr);
}

// Endless tweens (repeat=-1, yoyo=-1) never finish by themselves, so only `lytweendel` ends them
// here.
TEST(TweenTags, LytweendelFinishesEndlessTweensAndForgetsTheirRecords) {
  CDisplayHarness h(LayerScript(
      "[lytween id=a param=left from=0 to=50 msec=100 repeat=-1]"
      "[lytween id=b param=top from=0 to=20 msec=100 yoyo=-1][lytween id=b param=left from=0 "
      "to=9 msec=100 delete=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  h.Frame(1);
  h.Frame(30);
  EXPECT_EQ(RecordNames(h, "a"), (std::vector<std::string>{"lyc", "lytween"}));
  CScriptBlock del(CScriptBlock::Tag, 2, "lytweendel", {{"id", "a"}});
  h.engine->Execute(del, false);
  // The tween jumps to its "to" value instead of stopping where it was at 30 ms.
  EXPECT_EQ(Left(h, "a"), 50);
  EXPECT_FALSE(h.screen.FindLayer("a")->IsBusy());
  EXPECT_EQ(RecordNames(h, "a"), (std::vector<std::string>{"lyc"}));
  // Finishing runs the completion actions: the removing tween removes its layer.
  del.attributes["id"] = "b";
  h.engine->Execute(del, false);
  EXPECT_EQ(h.screen.FindLayer("b"), nullptr);
  // Unknown ids are ignored.
  del.attributes["id"] = "nothing";
  h.engine->Execute(del, false);
  // Twenty more frames leave "a" at 50, because no tween of it is running any more.
  h.Frames(20);
  EXPECT_EQ(Left(h, "a"), 50);
}

TEST(TweenTags, UnknownTargetsAndPropertiesMakeNoTween) {
  CDisplayHarness h(
      LayerScript("[lytween id=zz param=left from=0 to=5 msec=100]"
                  "[lytween id=a param=width from=0 to=5 msec=100 repeat=-1][stop]"));
  ASSERT_FALSE(h.Boot());
  // The count is taken after boot but before the first frame runs the script. Neither failing tag
  // may register a tween.
  const size_t before = CTweenRegistry::Instance().Count();
  h.Frame(1);
  EXPECT_TRUE(h.Logged("main.iet(1): [lytween id=\"zz\"] 指定されたレイヤーが見つかりません。"));
  EXPECT_TRUE(h.Logged("main.iet(1): [lytween param=\"width\"]"));
  EXPECT_EQ(CTweenRegistry::Instance().Count(), before);
  EXPECT_FALSE(h.screen.FindLayer("a")->IsBusy());
  EXPECT_EQ(RecordNames(h, "a"), (std::vector<std::string>{"lyc"}));
  EXPECT_EQ(Records(h).count("zz"), 0u);
}

// Scale percentages are stored as 16.16 fixed point: 100 % is 65536, 125 % is 81920 and 150 % is
// 98304. The id "!" targets the root and "~win" targets a message window. At the midpoint the
// root's top is -8 / 2 = -4 and the window's rotation is 90 / 2 = 45.
TEST(TweenTags, PercentScalesRootAndMessageWindowTargets) {
  auto window = std::make_shared<CDisplayObject>();
  CTweenBinding windowTweens;
  CDisplayHarness h(
      LayerScript("[lytween id=a param=xscale from=100 to=150 msec=100]"
                  "[lytween id=! param=top from=0 to=-8 msec=100]"
                  "[lytween id=~win param=rotate from=0 to=90 msec=100 repeat=-1][stop]"));
  auto windows = std::make_unique<CFakeMessageWindows>();
  // Only the name "win" resolves to a window and its tween binding. Any other name gets an empty
  // target.
  windows->findTweenTarget = [&](const std::string& name) {
    return name == "win" ? CMessageWindowTweenTarget{window, &windowTweens}
                         : CMessageWindowTweenTarget{};
  };
  h.engine->AddModule(std::move(windows));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  EXPECT_EQ(h.screen.FindLayer("a")->GetXScale(), 65536);
  h.Frame(1);
  h.Frame(50);
  EXPECT_EQ(h.screen.FindLayer("a")->GetXScale(), 81920);  // 125 %
  EXPECT_EQ(h.screen.GetRoot()->GetTop(), -4);
  EXPECT_EQ(window->GetRotate(), 45);
  EXPECT_TRUE(windowTweens.IsBusy());
  h.Frame(50);
  EXPECT_EQ(h.screen.FindLayer("a")->GetXScale(), 98304);
  EXPECT_EQ(Records(h)["a"].back().Get("xscale"), "150");  // as written, in percent
  // The finished root tween is saved as a property, while the endless window tween is kept as the
  // tween itself.
  EXPECT_EQ(RecordNames(h, "!"), (std::vector<std::string>{"lyprop"}));
  EXPECT_EQ(RecordNames(h, "~win"), (std::vector<std::string>{"lytween"}));

  // Removing the window's endless tween puts the window at its end value and drops its record,
  // just as for layers.
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 2, "lytweendel", {{"id", "~win"}}), false);
  EXPECT_EQ(window->GetRotate(), 90);
  EXPECT_FALSE(windowTweens.IsBusy());
  EXPECT_EQ(Records(h).count("~win"), 0u);
}

// Effects are stored per message layer and per type; "" is the current message layer while none is
// set.
TEST(TweenTags, TextEffectRecordsPerMessageLayerAndType) {
  CDisplayHarness h(TweenFiles(
      "[scetween mode=add type=in param=entirexscale ease=easeout_back diff=150 msec=300 "
      "delay=20 randomdelay=1]"
      "[scetween mode=add type=in param=top ease=none diff=-8]"
      "[scetween mode=add type=hide][scetween mode=add type=backlog_up_out param=alpha "
      "ease=bogus randomdelay=0]"
      "[scetween mode=add type=sideways][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame(1);
  CTextEffectSets& effects = h.ScreenModule().TextEffects();
  const CTextEffectSets::List& in = effects.Get("", kTextTweenIn);
  ASSERT_EQ(in.size(), 2u);
  CTextTweenInfo expected;
  expected.param = kTweenXScale;
  expected.entire = true;
  // diff=150 for a scale parameter is stored as 150 % of 65536 = 98304, whereas "top" keeps its -8
  // as written.
  expected.diff = 98304;
  expected.msec = 300;
  expected.delay = 20;
  expected.ease = kEaseOutBack;
  expected.randomDelay = true;
  expected.type = kTextTweenIn;
  expected.appearing = true;
  EXPECT_EQ(in[0], expected);
  EXPECT_EQ(in[1].param, kTweenTop);
  EXPECT_FALSE(in[1].entire);
  EXPECT_EQ(in[1].diff, -8);
  EXPECT_EQ(in[1].ease, kEaseLinear);

  const CTextEffectSets::List& hide = effects.Get("", kTextTweenHide);
  ASSERT_EQ(hide.size(), 1u);
  EXPECT_EQ(hide[0].param, kTweenPropertyNone);
  // `hide` gives no `ease`, so it gets the default curve, whereas an explicit "none" maps to
  // linear.
  EXPECT_EQ(hide[0].ease, kTextTweenDefaultEase);
  EXPECT_FALSE(hide[0].appearing);

  const CTextEffectSets::List& up = effects.BacklogList(kTextTweenBacklogUpOut);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].ease, kEaseLinear);  // an unknown curve plays as linear
  EXPECT_FALSE(up[0].randomDelay);
  // An unknown type is logged and adds no record.
  EXPECT_TRUE(h.Logged("[scetween type=\"sideways\"]"));

  // "init" empties the list of the current message layer only.
  h.engine->CurrentMessageLayer() = "other";
  h.engine->Execute(
      CScriptBlock(CScriptBlock::Tag, 2, "scetween", {{"mode", "add"}, {"type", "in"}}), false);
  h.engine->CurrentMessageLayer().clear();
  h.engine->Execute(
      CScriptBlock(CScriptBlock::Tag, 3, "scetween", {{"mode", "init"}, {"type", "in"}}), false);
  EXPECT_TRUE(effects.Get("", kTextTweenIn).empty());
  EXPECT_EQ(effects.Get("other", kTextTweenIn).size(), 1u);
}

}  // namespace
}  // namespace sorbeth::test
