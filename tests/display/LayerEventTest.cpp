// Pointer events of layers reaching the scenario: clicks jump to their label, transparent pixels
// obey the clickable threshold, only the first non-penetrating click of a frame runs, clicks in a
// special state wait for its end, rollovers, rollouts and drags.
#include <gtest/gtest.h>

#include "DisplayHarness.h"

namespace sorbeth::test {
namespace {

// A 10 x 10 image whose left half is fully transparent.
Files EventFiles(const std::string& script) {
  return {{"main.iet", script},
          {"half.png",
           EncodeImage(*MakeImage(10, 10, ISurface::PIXEL_A8R8G8B8,
                                  [](int x, int) { return x < 5 ? 0x00FFFFFFu : 0xFF00FF00u; }))},
          {"sub.iet", "*hit\n[var name=sub data=1][return]"}};
}

TEST(LayerEvents, ClickOnALayerJumpsToItsLabel) {
  CDisplayHarness h(
      EventFiles("[lyc id=btn file=half.png][lyprop id=btn left=10 top=5][flip]"
                 "[setonclick id=btn label=clicked][stop]\n"
                 "*clicked\n[var name=hit data=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  h.Click(2, 2);  // beside the layer
  EXPECT_EQ(h.Var("hit"), "<absent>");
  h.Click(17, 7);
  EXPECT_EQ(h.Var("hit"), "1");
  // The record keeps the handler with the file it was set in.
  const auto& records = h.engine->SaveData().LayerRecords().at("btn");
  ASSERT_EQ(records.size(), 3u);  // lyc, lyprop, setonclick
  EXPECT_EQ(records[2].name, "setonclick");
  EXPECT_EQ(records[2].Get("file"), "main.iet");
}

TEST(LayerEvents, TransparentPixelsCountOnlyBelowTheThreshold) {
  for (const char* threshold : {"0", "1"}) {
    CDisplayHarness h(EventFiles(
        std::string("[lyc id=btn file=half.png][lyprop id=btn clickablethreshold=") + threshold +
        "][flip][setonclick id=btn label=clicked][stop]\n*clicked\n[var name=hit data=1][stop]"));
    ASSERT_FALSE(h.Boot());
    h.Frames(2);
    h.Click(1, 1);  // a pixel of alpha 0
    EXPECT_EQ(h.Var("hit"), std::string(threshold) == "0" ? "1" : "<absent>") << threshold;
    h.Click(8, 1);  // an opaque pixel counts either way
    EXPECT_EQ(h.Var("hit"), "1") << threshold;
  }
}

TEST(LayerEvents, OnlyTheFirstNonPenetratingClickOfAFrameRuns) {
  // Three overlapping layers, updated in the order 1, 2, 3; the handlers call (and return), so
  // every one that runs leaves its mark.
  CDisplayHarness h(EventFiles(
      "[lyc id=1 file=half.png][lyc id=2 file=half.png][lyc id=3 file=half.png][flip]"
      "[setonclick id=1 file=sub.iet label=hit call=1 handler=var name=a data=1]"
      "[setonclick id=2 file=sub.iet label=hit call=1 handler=var name=b data=1]"
      "[setonclick id=3 file=sub.iet label=hit call=1 handler=var name=c data=1 penetration=1]"
      "[stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  h.Click(8, 8);
  EXPECT_EQ(h.Var("a"), "1");
  EXPECT_EQ(h.Var("b"), "<absent>");
  EXPECT_EQ(h.Var("c"), "1");  // a penetrating click runs as well
}

TEST(LayerEvents, AClickDuringASpecialStateRunsWhenTheStateEnds) {
  CDisplayHarness h(
      EventFiles("[lyc id=btn file=half.png][flip][setonclick id=btn label=clicked][stop]\n"
                 "*clicked\n[var name=hit data=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  // A special state that no input ends (a click would end a transition in the same frame).
  h.engine->SetState(Restoring);
  h.Click(8, 8);
  EXPECT_EQ(h.Var("hit"), "<absent>");
  ASSERT_EQ(h.engine->DeferredCommands().size(), 1u);
  h.engine->FinishRestoring();
  h.Frame();
  EXPECT_EQ(h.Var("hit"), "1");
}

TEST(LayerEvents, RolloverRolloutAndDeletedHandlers) {
  CDisplayHarness h(EventFiles(
      "[lyc id=btn file=half.png][flip]"
      "[setonrollover id=btn file=sub.iet label=hit call=1 handler=var name=over data=$over+1]"
      "[setonrollout id=btn file=sub.iet label=hit call=1 handler=var name=out data=$out+1]"
      "[var name=over data=0][var name=out data=0][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  h.MoveTo(8, 8);
  h.Frames(3);
  h.MoveTo(30, 20);
  h.Frames(2);
  EXPECT_EQ(h.Var("over"), "1");
  EXPECT_EQ(h.Var("out"), "1");

  CScriptBlock del(CScriptBlock::Tag, 1, "delonrollover", {{"id", "btn"}});
  h.engine->Execute(del, false);
  h.MoveTo(8, 8);
  h.Frames(2);
  EXPECT_EQ(h.Var("over"), "1");
}

TEST(LayerEvents, DraggableLayerFollowsThePointerAndReportsItsDrop) {
  CDisplayHarness h(EventFiles(
      "[lyc id=btn file=half.png][flip][lyprop id=btn draggable=1]"
      "[setondragin id=btn file=sub.iet label=hit call=1 handler=var name=start data=1]"
      "[setondragout id=btn file=sub.iet label=hit call=1 handler=var name=drop data=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  h.MoveTo(6, 6);
  h.keys.triggered = {1};
  h.keys.down = {1};
  h.Frame();
  EXPECT_EQ(h.Var("start"), "1");
  h.MoveTo(16, 11);
  h.Frame();
  auto layer = h.screen.FindLayer("btn");
  EXPECT_EQ(layer->GetLeft(), 10);
  EXPECT_EQ(layer->GetTop(), 5);
  EXPECT_EQ(h.Var("drop"), "<absent>");
  h.keys.down.clear();
  h.Frame();
  EXPECT_EQ(h.Var("drop"), "1");
}

TEST(LayerEvents, PointerPositionsFollowTheScreenScale) {
  // Logical 16 x 12 shown at twice the size: the layer at logical (4, 4) is hit at window (9, 9)
  // and (15, 15), not at logical-looking (5, 5).
  CDisplayOptions options;
  options.windowWidth = 32, options.windowHeight = 24;
  options.logicalWidth = 16, options.logicalHeight = 12;
  CDisplayHarness h(EventFiles("[lyc id=btn file=half.png][lyprop id=btn left=4 top=4][flip]"
                               "[setonclick id=btn label=clicked][stop]\n"
                               "*clicked\n[var name=hit data=$hit+1][stop]"),
                    options);
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  h.Click(5, 5);
  EXPECT_EQ(h.Var("hit"), "<absent>");
  h.Click(25, 18);  // logical (12.5, 9): the opaque half
  EXPECT_EQ(h.Var("hit"), "1");
}

}  // namespace
}  // namespace sorbeth::test
