// ".mja" layers in the layer tree: what the `video` tag with an id makes, the page record that
// recreates it, and the frame the screen's clock shows.
#include <gtest/gtest.h>

#include "display/DisplayHarness.h"
#include "display/SorbethLayer.h"
#include "support/JpegEncoder.h"
#include "tags/video/VideoModule.h"
#include "video/MjaLayer.h"
#include "video/MjaWriter.h"

namespace sorbeth::test {
namespace {

// Ten 8x6 frames at 10 fps; frame i a flat grey of level 20i + 10.
std::string Animation() {
  CMjaWriter writer(10, false);
  for (int i = 0; i < 10; ++i) {
    writer.AddFrame(EncodeJpeg(8, 6, 3, std::vector<uint8_t>(8 * 6 * 3, uint8_t(20 * i + 10))));
  }
  return writer.Bytes();
}

struct CVideoHarness : CDisplayHarness {
  explicit CVideoHarness(const std::string& script)
      : CDisplayHarness({{"main.iet", script}, {"anim.mja", Animation()}}) {
    engine->AddModule(std::make_unique<CVideoModule>(nullptr, CVideoSetup{}));
  }
  CSaveData::Records& Records() { return engine->SaveData().LayerRecords(); }
  CMjaLayer* Layer(const std::string& id) {
    auto node = screen.FindLayer(id);
    return node ? dynamic_cast<CMjaLayer*>(node->GetWrapped()) : nullptr;
  }
};

TEST(MjaLayer, TheVideoTagMakesALayerAnchoredAtItsCentreWithItsRecord) {
  CVideoHarness h(
      "[video id=a file=anim][lyprop id=a left=4 top=3]"
      "[video id=b file=anim.mja loop=1][flip][stop]");
  ASSERT_FALSE(h.Boot());
  h.Frames(3);  // each video tag ends its frame
  CMjaLayer* a = h.Layer("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetAnchorX(), 4);
  EXPECT_EQ(a->GetAnchorY(), 3);
  EXPECT_EQ(a->GetLeft(), 4);
  ASSERT_NE(h.Layer("b"), nullptr);
  // The creation element is the layer's only creation record; lyprop adds to it.
  ASSERT_EQ(h.Records()["a"].size(), 2u);
  EXPECT_EQ(h.Records()["a"][0].name, "video");
  EXPECT_EQ(h.Records()["a"][1].name, "lyprop");

  // Replayed (as a loaded save does) the records stay; run again they are replaced.
  const CScriptBlock again(CScriptBlock::Tag, 1, "video", {{"id", "a"}, {"file", "anim"}});
  h.engine->Execute(again, true);
  EXPECT_EQ(h.Records()["a"].size(), 2u);
  ASSERT_NE(h.Layer("a"), nullptr);
  h.engine->Execute(again, false);
  EXPECT_EQ(h.Records()["a"].size(), 1u);
}

TEST(MjaLayer, TheLayerShowsTheFrameOfTheScreensClock) {
  CVideoHarness h("[video id=a file=anim][lyprop id=a left=4 top=3][flip][stop]");
  ASSERT_FALSE(h.Boot());
  h.Frame();  // the video tag ends the frame
  h.Frame();  // the flip, and the first draw: the animation starts
  auto grey = [&] { return int(h.BackBuffer().GetLine(3)[4 * 4]); };
  EXPECT_NEAR(grey(), 10, 3);
  h.Frame(350);
  EXPECT_NEAR(grey(), 70, 3);
  h.Frame(2000);
  EXPECT_NEAR(grey(), 190, 3);  // the last frame, and it stays
  EXPECT_EQ(h.Layer("a")->Animation()->ShownFrame(), 9);
  EXPECT_EQ(h.Layer("a")->Animation()->FrameDuration(), 0);
}

}  // namespace
}  // namespace sorbeth::test
