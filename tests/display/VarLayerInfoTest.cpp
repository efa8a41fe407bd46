// The `var` functions that read the screen: its logical size and the properties of its layers.
#include <gtest/gtest.h>

#include "DisplayHarness.h"

namespace sorbeth::test {
namespace {

// Only the 5 x 2 size of this image is checked; its colour is never read.
uint32_t White(int, int) {
  return 0xFFFFFFFFu;
}

// `emplace` keeps a `name` that the caller already gave, so the result goes to "r" unless another
// variable is named, as for the unknown id below.
void RunVar(CSorbeth& engine, CScriptBlock::Attributes attributes) {
  attributes.emplace("name", "r");
  engine.Execute(CScriptBlock(CScriptBlock::Tag, 1, "var", attributes), false);
}

TEST(VarLayerInfo, ScreenSizeAndLayerProperties) {
  CDisplayHarness h(
      {{"main.iet",
        "[lyc id=bg file=w.png][lyprop id=bg left=3 top=4][lyc id=fg.face file=w.png][flip][stop]"},
       {"w.png", EncodeImage(*MakeImage(5, 2, ISurface::PIXEL_X8R8G8B8, White))}});
  ASSERT_FALSE(h.initFailed);
  ASSERT_FALSE(h.Boot());
  h.Frame();
  RunVar(*h.engine, {{"system", "screen_width"}});
  // The harness screen is 32 x 24.
  EXPECT_EQ(h.Var("r"), "32");
  RunVar(*h.engine, {{"system", "screen_height"}});
  EXPECT_EQ(h.Var("r"), "24");

  CSorbethLayer::Ptr bg = h.screen.FindLayer("bg");
  ASSERT_TRUE(bg);
  // 98304 / 65536 is 1.5, reported as 150. -65536 is reported as -100.
  bg->SetXScale(98304);   // 1.5
  bg->SetYScale(-65536);  // mirrored, natural size
  bg->SetRotate(30);
  bg->SetAlpha(128);
  CSorbethLayer::Ptr face = h.screen.FindLayer("fg.face");
  ASSERT_TRUE(face);
  // -100000 / 65536 * 100 = -152.59, reported as -153 below.
  face->SetXScale(-100000);  // -152.6 %: rounded down
  face->SetVisible(false);

  RunVar(*h.engine, {{"system", "get_layer_info"}, {"id", "bg"}});
  const std::map<std::string, std::string> expected = {
      {"left", "3"},      {"top", "4"},      {"width", "5"},     {"height", "2"},
      {"alpha", "128"},   {"xscale", "150"}, {"yscale", "-100"}, {"rotate", "30"},
      {"layermode", "0"}, {"visible", "1"}};
  for (const auto& [field, value] : expected) EXPECT_EQ(h.Var("r." + field), value) << field;

  // An unknown id writes no fields at all into "n".
  RunVar(*h.engine, {{"system", "get_layer_info"}, {"id", "nothere"}, {"name", "n"}});
  EXPECT_EQ(h.Var("n.left"), "<absent>");

  // Every layer, by identifier or by a running index.
  RunVar(*h.engine, {{"system", "get_layer_info"}, {"style", "map"}, {"name", "m"}});
  // The group "fg" that holds "fg.face" is a layer too.
  EXPECT_EQ(h.Var("m.size"), "3");
  EXPECT_EQ(h.Var("m.bg.id"), "bg");
  EXPECT_EQ(h.Var("m.bg.left"), "3");
  EXPECT_EQ(h.Var("m.fg.id"), "fg");
  EXPECT_EQ(h.Var("m.fg.face.id"), "fg.face");
  EXPECT_EQ(h.Var("m.fg.face.xscale"), "-153");
  EXPECT_EQ(h.Var("m.fg.face.visible"), "0");

  // Without a style the layers are indexed 0 to 2 in no order the test relies on, so it maps each
  // id back to its index first.
  RunVar(*h.engine, {{"system", "get_layer_info"}});
  EXPECT_EQ(h.Var("r.size"), "3");
  std::map<std::string, std::string> byId;
  for (const char* index : {"0", "1", "2"}) {
    byId[h.Var(std::string("r.") + index + ".id")] = index;
  }
  ASSERT_EQ(byId.size(), 3u);
  ASSERT_TRUE(byId.count("bg"));
  EXPECT_EQ(h.Var("r." + byId["bg"] + ".xscale"), "150");
  EXPECT_EQ(h.Var("r." + byId["fg.face"] + ".visible"), "0");
}

}  // namespace
}  // namespace sorbeth::test
