// The layer tags with the surface cache and the tag records: failures and their messages, images
// given back to the cache, record merging and removal, pixel edits, frame animations, dragging
// from the scenario and screenshots.
#include <gtest/gtest.h>

#include "DisplayHarness.h"
#include "engine/SaveData.h"
#include "graphics/GraphicLoader.h"

namespace sorbeth::test {
namespace {

uint32_t Solid(uint32_t colour, int, int) {
  return colour;
}

Files TagFiles(const std::string& script) {
  using namespace std::placeholders;
  return {{"main.iet", script},
          {"red.png", EncodeImage(*MakeImage(4, 4, ISurface::PIXEL_X8R8G8B8,
                                             std::bind(Solid, 0xFFFF0000u, _1, _2)))},
          {"green.png", EncodeImage(*MakeImage(4, 4, ISurface::PIXEL_X8R8G8B8,
                                               std::bind(Solid, 0xFF00FF00u, _1, _2)))},
          {"grey.png",
           EncodeImage(*MakeImage(4, 4, ISurface::PIXEL_A8, std::bind(Solid, 0x80u, _1, _2)))}};
}

bool LoadPng(const std::filesystem::path& path, ISurface& out) {
  CMemoryImageStream stream(ReadFileBytes(path));
  return CPng().Load(&out, stream);
}

CSaveData::Records& Records(CDisplayHarness& h) {
  return h.engine->SaveData().LayerRecords();
}

int UseCount(CDisplayHarness& h, const std::string& name) {
  const auto& active = h.screen.GetSurfaceManager()->GetActiveSurfaces();
  auto it = active.find(name);
  return it == active.end() ? 0 : h.screen.GetSurfaceManager()->GetUseCount(it->second.get());
}

TEST(LayerTags, LoadFailuresLogAndLeaveNothingBehind) {
  CDisplayHarness h(
      TagFiles("[lyc id=a file=missing.png][lyc id=b file=red.png mask=green.png]"
               "[lyc id=c file=red.png mask=none.png][lyprop id=nothing left=1][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_TRUE(
      h.Logged("main.iet(1): [lyc file=\"missing.png\"] "
               "指定されたファイルは見つからないか、非対応形式です。"));
  EXPECT_TRUE(
      h.Logged("[lyc mask=\"green.png\"] 指定されたファイルは見つからないか、非対応形式です。"));
  EXPECT_TRUE(h.Logged("[lyc mask=\"none.png\"]"));
  EXPECT_TRUE(h.Logged("[lyprop id=\"nothing\"] 指定されたレイヤーが見つかりません。"));
  EXPECT_EQ(h.screen.FindLayer("b"), nullptr);
  EXPECT_EQ(h.screen.FindLayer("c"), nullptr);
  EXPECT_TRUE(Records(h).empty());
  // The image and the colour mask went back to the cache.
  EXPECT_TRUE(h.screen.GetSurfaceManager()->GetActiveSurfaces().empty());
}

TEST(LayerTags, LycReplacesALayerWithItsChildrenAndTheirRecords) {
  CDisplayHarness h(TagFiles(
      "[lyc id=x file=red.png][lyc id=x.y.z file=red.png][lyprop id=x left=1][lyprop id=x top=2]"
      "[stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame();
  // x is an image layer, so x.y.z cannot be made below it.
  EXPECT_EQ(h.screen.FindLayer("x.y.z"), nullptr);
  ASSERT_EQ(Records(h).at("x").size(), 2u);  // lyc, one merged lyprop
  EXPECT_EQ(Records(h).at("x")[1].Get("left"), "1");
  EXPECT_EQ(Records(h).at("x")[1].Get("top"), "2");

  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 2, "lydel", {{"id", "x"}}), false);
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 3, "lyc", {{"id", "g.a"}, {"file", "red.png"}}),
                    false);
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 4, "lyprop", {{"id", "g.a"}, {"alpha", "10"}}),
                    false);
  EXPECT_EQ(Records(h).count("g.a"), 1u);
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 5, "lyc", {{"id", "g"}, {"file", "green.png"}}),
                    false);
  EXPECT_EQ(Records(h).count("g.a"), 0u);
  EXPECT_EQ(Records(h).at("g").size(), 1u);
  EXPECT_EQ(h.screen.FindLayer("g")->GetKind(), CProgressiveDisplayObjectSet::kImageLayer);
  EXPECT_EQ(Records(h).count("x"), 0u);
}

TEST(LayerTags, RemovedLayersGiveTheirImagesBackOnceEach) {
  CDisplayHarness h(TagFiles(
      "[lyc id=a file=red.png][lyc id=b file=red.png][lyc id=m file=red.png mask=grey.png][flip]"
      "[lyprop id=a left=3][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(UseCount(h, "red.png"), 3);
  EXPECT_EQ(UseCount(h, "grey.png"), 1);
  // "a" has split pages (the lyprop); removing it gives its one image back once.
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 2, "lydel", {{"id", "a"}}), false);
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 3, "lydel", {{"id", "m"}}), false);
  EXPECT_EQ(UseCount(h, "red.png"), 3);  // still shown on the front page
  h.screen.Flip();
  EXPECT_EQ(UseCount(h, "red.png"), 1);
  EXPECT_EQ(UseCount(h, "grey.png"), 0);
  // The debug mode reports the surfaces after each removal.
  EXPECT_TRUE(h.Logged("Active("));
  EXPECT_TRUE(h.Logged("Cache ("));
}

TEST(LayerTags, LyeditInvertsTheSharedImage) {
  CDisplayHarness h(
      TagFiles("[lyc id=a file=red.png][lyc id=b file=red.png][flip]"
               "[lyedit id=a mode=negative][lyedit id=zz mode=negative]"
               "[lyc id=g.x file=red.png][lyedit id=g mode=negative][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame();
  const auto image = h.screen.FindLayer("b")->GetImage();
  EXPECT_EQ(static_cast<uint32_t>(image->GetPixel(CPoint(1, 1))), 0xFF00FFFFu);
  EXPECT_EQ(Records(h).at("a").back().name, "lyedit");
  EXPECT_TRUE(h.Logged("[lyedit id=\"zz\"] 指定されたレイヤーが見つかりません。"));
  EXPECT_TRUE(h.Logged("[lyedit id=\"g\"] このレイヤーにはサーフェイスがありません。"));
}

TEST(LayerTags, AnimationShowsFramesByTimeAndLoopsAtTheEndMark) {
  CDisplayOptions options;
  options.windowWidth = options.logicalWidth = 4;
  options.windowHeight = options.logicalHeight = 4;
  CDisplayHarness h(TagFiles("[anime id=an mode=init file=red.png]"
                             "[anime id=an mode=add time=100 file=green.png]"
                             "[anime id=an mode=end time=200][flip][stop]"),
                    options);
  ASSERT_FALSE(h.Boot());
  h.Frame(0);  // the animation starts at this frame's time
  auto colour = [&] {
    const uint8_t* p = h.BackBuffer().GetLine(1) + 4;
    return p[2] << 16 | p[1] << 8 | p[0];
  };
  const struct {
    uint32_t at;
    int colour;
  } steps[] = {{50, 0xFF0000}, {150, 0x00FF00}, {250, 0xFF0000}, {360, 0x00FF00}, {1010, 0xFF0000}};
  uint32_t elapsed = 0;
  for (const auto& step : steps) {
    h.Frame(step.at - elapsed);
    elapsed = step.at;
    EXPECT_EQ(colour(), step.colour) << step.at;
  }
  ASSERT_EQ(Records(h).at("an").size(), 3u);

  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 9, "anime",
                                 {{"id", "none"}, {"mode", "add"}, {"file", "red.png"}}),
                    false);
  EXPECT_TRUE(h.Logged("[anime id=\"none\"] 指定されたアニメーションが見つかりません。"));
}

TEST(LayerTags, AnimationWithoutEndMarkShowsNothingAfterItsLastFrame) {
  CDisplayOptions options;
  options.windowWidth = options.logicalWidth = 4;
  options.windowHeight = options.logicalHeight = 4;
  CDisplayHarness h(TagFiles("[anime id=an mode=init file=red.png]"
                             "[anime id=an mode=add time=100 file=green.png][flip][stop]"),
                    options);
  ASSERT_FALSE(h.Boot());
  h.Frame(0);
  h.Frame(50);
  EXPECT_EQ(h.BackBuffer().GetLine(1)[4 + 2], 0xFF);
  h.Frame(100);  // 150 ms: past the last key; the frame is cleared (two start-up frames)
  EXPECT_EQ(h.BackBuffer().GetLine(1)[4 + 1], 0);
}

// Frames belong to the animation on both pages: a tween that starts with the animation drives the
// copy that is shown, and frames added to an animation on screen play without a flip.
TEST(LayerTags, AnimationFramesReachTheCopyTheTweenDrives) {
  CDisplayOptions options;
  options.windowWidth = options.logicalWidth = 4;
  options.windowHeight = options.logicalHeight = 4;
  CDisplayHarness h(TagFiles("[anime id=an mode=init file=red.png]"
                             "[anime id=an mode=add time=100 file=green.png]"
                             "[anime id=an mode=end time=200]"
                             "[lytween id=an param=alpha from=0 to=0 msec=1000][flip][stop]"),
                    options);
  ASSERT_FALSE(h.Boot());
  h.Frame(0);
  h.Frame(10);  // the tween holds the shown copy transparent
  EXPECT_EQ(h.screen.FindLayer("an")->GetAlpha(), 0);
  EXPECT_FALSE(h.screen.FindLayer("an")->IsSplit());
  EXPECT_EQ(h.BackBuffer().GetLine(1)[4 + 2], 0);

  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 9, "lytweendel", {{"id", "an"}}), false);
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 9, "lyprop", {{"id", "an"}, {"alpha", "255"}}),
                    false);
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 9, "flip"), false);
  h.engine->Execute(
      CScriptBlock(CScriptBlock::Tag, 9, "anime",
                   {{"id", "an"}, {"mode", "add"}, {"time", "150"}, {"file", "red.png"}}),
      false);
  h.Frame(150);  // 160 ms: the frame added at 150 shows at once
  EXPECT_EQ(h.BackBuffer().GetLine(1)[4 + 2], 0xFF);
}

// Replaying `lyc` and `anime` "init" (as loading a save does) keeps the records it replays.
TEST(LayerTags, ReplayedCreationsKeepTheRestoredRecords) {
  CDisplayHarness h(
      TagFiles("[lyc id=a file=red.png][lyc id=a.b file=red.png]"
               "[anime id=c mode=init file=red.png][lyc id=c.d file=red.png][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame();
  ASSERT_EQ(Records(h).size(), 4u);
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 1, "lyc", {{"id", "a"}, {"file", "red.png"}}),
                    true);
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 1, "anime",
                                 {{"id", "c"}, {"mode", "init"}, {"file", "red.png"}}),
                    true);
  EXPECT_EQ(Records(h).size(), 4u);
  EXPECT_EQ(Records(h).count("a.b"), 1u);
  EXPECT_EQ(Records(h).count("c.d"), 1u);
  // Not replaying, the same tags forget what was below them.
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 1, "lyc", {{"id", "a"}, {"file", "red.png"}}),
                    false);
  EXPECT_EQ(Records(h).count("a.b"), 0u);
}

TEST(LayerTags, LydragStartsADragOnlyOnDraggableLayers) {
  CDisplayHarness h(
      TagFiles("[lyc id=a file=red.png][lyc id=b file=red.png][flip]"
               "[lyprop id=b draggable=1][lydrag id=a][lydrag id=b][lydrag id=q]"
               "[stop]"));
  ASSERT_FALSE(h.Boot());
  h.MoveTo(1, 1);
  h.keys.down = {1};
  h.Frame();
  h.MoveTo(11, 6);
  h.Frame();
  EXPECT_EQ(h.screen.FindLayer("a")->GetLeft(), 0);
  EXPECT_EQ(h.screen.FindLayer("b")->GetLeft(), 10);
  EXPECT_EQ(h.screen.FindLayer("b")->GetTop(), 5);
  EXPECT_TRUE(h.Logged("[lydrag id=\"q\"] 指定されたレイヤーが見つかりません。"));
}

TEST(LayerTags, MessageWindowPropertiesThroughTheHook) {
  CDisplayHarness h(TagFiles("[lyprop id=~msg left=7][lyprop id=~other left=1][stop]"));
  CDisplayObject window;
  auto windows = std::make_unique<CFakeMessageWindows>();
  windows->find = [&](const std::string& name) {
    return name == "msg" ? static_cast<IDisplayObject*>(&window) : nullptr;
  };
  h.engine->AddModule(std::move(windows));
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(window.GetLeft(), 7);
  EXPECT_EQ(Records(h).count("~msg"), 1u);
  EXPECT_TRUE(h.Logged("[lyprop id=\"~other\"]"));
}

TEST(LayerTags, SavessWritesTheHeldScreenWithoutMarginsAtTheRequestedSize) {
  CDisplayOptions options;
  options.windowWidth = 12, options.windowHeight = 4;  // 4-pixel margins left and right
  options.logicalWidth = 4, options.logicalHeight = 4;
  CDisplayHarness h(TagFiles("[lyc id=a file=red.png][flip][wait time=50][takess]"
                             "[savess file=shots/one width=2 height=2][savess file=two.png][stop]"),
                    options);
  ASSERT_FALSE(h.Boot());
  h.Frames(6);
  CSurface one, two;
  ASSERT_FALSE(LoadPng(h.SaveDir() / "shots" / "one.png", one));
  ASSERT_FALSE(LoadPng(h.SaveDir() / "two.png", two));
  EXPECT_EQ(one.GetWidth(), 2);
  EXPECT_EQ(two.GetWidth(), 4);
  EXPECT_EQ(two.GetHeight(), 4);
  // The cropped picture is the red layer, not the black margins.
  EXPECT_GT(two.GetLine(2)[4 * 2 + 2], 200);
  EXPECT_LT(two.GetLine(2)[4 * 2 + 1], 30);
}

TEST(Screen, FadeShowAndResetOfLayers) {
  CDisplayHarness h(TagFiles("[lyc id=w file=red.png][flip][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frame();
  h.screen.FadeLayer("w", false, 100);
  EXPECT_TRUE(h.screen.FindLayer("w")->IsBusy());
  h.Frames(8);
  EXPECT_EQ(h.screen.FindLayer("w")->GetAlpha(), 0);
  EXPECT_FALSE(h.screen.FindLayer("w")->IsBusy());
  h.screen.ShowLayer("w", false);
  EXPECT_FALSE(h.screen.FindLayer("w")->IsVisible());
  ASSERT_FALSE(h.Boot());  // boot replaces the whole tree
  EXPECT_EQ(h.screen.FindLayer("w"), nullptr);
  EXPECT_EQ(UseCount(h, "red.png"), 0);
}

// A layer id of 60,000 parts used to overflow the stack: the tree recursed once per part. Ids
// up to the limit still make their layer; deeper ones are refused with one line.
TEST(LayerTags, LayerIdsDeeperThanTheLimitAreRefusedWithOneLine) {
  auto id = [](size_t parts) {
    std::string joined = "a";
    for (size_t i = 1; i < parts; ++i) joined += ".a";
    return joined;
  };
  const std::string deep = id(60000);
  const std::string deepest = id(kMaxLayerPathParts);
  CDisplayHarness h(TagFiles("[lyc id=" + deep + " file=red.png]\n[lyc id=" + deepest +
                             " file=red.png]\n[anime mode=init id=" + id(300) +
                             " file=red.png]\n[lyprop id=" + deep + " left=1][lydel id=" + deep +
                             "][flip][stop]"));
  ASSERT_FALSE(h.Boot());
  h.Frames(3);
  int refused = 0;
  for (const auto& line : h.log)
    refused += line.find("a layer id of more than 256 parts") != std::string::npos;
  EXPECT_EQ(refused, 2);
  EXPECT_TRUE(h.Logged("main.iet(1): [lyc id=\"a.a.a"));
  EXPECT_TRUE(h.Logged("main.iet(3): [anime id=\"a.a.a"));
  EXPECT_NE(h.screen.FindLayer(deepest), nullptr);
  EXPECT_EQ(Records(h).count(deep), 0u);
  EXPECT_EQ(Records(h).count(deepest), 1u);
  // Whatever path is taken, the tree itself refuses to grow deeper.
  EXPECT_TRUE(h.screen.GetRoot()->SetChild(deepest + ".b", CSorbethLayer::MakeGroupNode()));
  EXPECT_FALSE(h.screen.GetRoot()->SetChild(deep, nullptr));
}

}  // namespace
}  // namespace sorbeth::test
