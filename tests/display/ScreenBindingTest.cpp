// The screen context bound to the rest of the engine: images found in the archives through the
// file layer, and the hooks other subsystems add to the frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DisplayHarness.h"
#include "file/PackWriter.h"

namespace sorbeth::test {
namespace {

TEST(ScreenBinding, ImagesComeFromTheArchivesAndNamesMayOmitTheExtension) {
  const auto green =
      MakeImage(4, 4, ISurface::PIXEL_X8R8G8B8, [](int, int) { return 0xFF00FF00u; });
  CPackWriter writer;
  writer.AddData("img\\pic.png", EncodeImage(*green));
  std::string archive, error;
  ASSERT_FALSE(writer.Build(archive, error)) << error;
  CDisplayOptions options;
  options.windowWidth = options.logicalWidth = 4;
  options.windowHeight = options.logicalHeight = 4;
  CDisplayHarness h({{"main.iet", "[lyc id=a file=img/pic][flip][stop]"}, {"root.pfs", archive}},
                    options);
  ASSERT_FALSE(h.Boot());
  h.Frame();
  ASSERT_NE(h.screen.FindLayer("a"), nullptr);
  EXPECT_EQ(h.BackBuffer().GetLine(2)[2 * 4 + 1], 0xFF);
  EXPECT_EQ(h.screen.GetSurfaceManager()->GetActiveSurfaces().count("img/pic"), 1u);
}

// A module that records the slots it is called in, and plays a video while `video` is true.
class CRecordingModule : public IEngineModule, public IVideoPlayback {
 public:
  void Update(FrameSlot slot, uint32_t) override {
    if (slot == FrameSlot::kControls) calls.push_back("update controls");
    if (slot == FrameSlot::kMessageWindows) calls.push_back("update windows");
  }
  void Draw(DrawSlot slot) override {
    if (slot == DrawSlot::kTransitionOverlay && transitionRunning()) calls.push_back("overlay");
    if (slot == DrawSlot::kControls) calls.push_back("controls");
    if (slot == DrawSlot::kMessageWindows) calls.push_back("windows");
  }
  bool IsPlaying() override { return video; }
  void Stop() override { video = false; }

  std::vector<std::string> calls;
  bool video = false;
  std::function<bool()> transitionRunning;
};

TEST(ScreenBinding, FrameCompositionOrderAndThePausesOfTransitionsAndVideos) {
  // A click on the layer sets `hit`, unless a transition that input cannot cut is running.
  CDisplayHarness h(
      Files{{"main.iet",
             "[lyc id=a file=red.png][flip][setonclick id=a label=hit][stop]\n"
             "*hit\n[var name=hit data=1][trans type=1 time=100000 input=0][stop]"},
            {"red.png", EncodeImage(*MakeImage(32, 24, ISurface::PIXEL_X8R8G8B8,
                                               [](int, int) { return 0xFFFF0000u; }))}});
  auto recorder = std::make_unique<CRecordingModule>();
  CRecordingModule& r = *recorder;
  r.transitionRunning = [&] { return h.screen.IsTransitionRunning(); };
  h.engine->AddModule(std::move(recorder));
  ASSERT_FALSE(h.Boot());

  h.Frame();
  EXPECT_EQ(r.calls,
            (std::vector<std::string>{"update controls", "update windows", "controls", "windows"}));
  EXPECT_EQ(h.window.presented, 1);

  h.Click(5, 5);  // the handler runs and starts the transition
  EXPECT_EQ(h.Var("hit"), "1");
  ASSERT_TRUE(h.screen.IsTransitionRunning());
  r.calls.clear();
  h.engine->Variables().SetString("hit", "0");
  h.Click(5, 5);  // no pointer events while the transition runs; the overlay is over the tree
  EXPECT_EQ(h.Var("hit"), "0");
  EXPECT_EQ(r.calls, (std::vector<std::string>{
                         "update controls", "update windows", "overlay", "controls", "windows",
                         "update controls", "update windows", "overlay", "controls", "windows"}));

  r.calls.clear();
  const int presented = h.window.presented;
  r.video = true;  // nothing drawn or presented
  h.Frame();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"update controls", "update windows"}));
  EXPECT_EQ(h.window.presented, presented);
}

}  // namespace
}  // namespace sorbeth::test
