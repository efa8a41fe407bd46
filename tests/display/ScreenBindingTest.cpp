// The screen context bound to the rest of the engine: images found in the archives through the
// file layer, and the hooks other subsystems add to the frame.
#include <gtest/gtest.h>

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

TEST(ScreenBinding, FrameCompositionOrderAndThePausesOfTransitionsAndVideos) {
  CDisplayHarness h(Files{{"main.iet", "[stop]"}});
  std::vector<std::string> calls;
  bool transition = false, video = false;
  CScreenHooks& hooks = h.screen.Hooks();
  hooks.isTransitionRunning = [&] { return transition; };
  hooks.isVideoPlaying = [&] { return video; };
  hooks.drawTransitionOverlay = [&](const CMatrix2D&) { calls.push_back("overlay"); };
  hooks.updateControls = [&](const CMatrix2D&) { calls.push_back("update controls"); };
  hooks.drawControls = [&](const CMatrix2D&) { calls.push_back("controls"); };
  hooks.updateMessageWindows = [&](const CMatrix2D&) { calls.push_back("update windows"); };
  hooks.drawMessageWindows = [&](const CMatrix2D&) { calls.push_back("windows"); };
  ASSERT_FALSE(h.Boot());

  h.Frame();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"update controls", "update windows", "controls", "windows"}));
  EXPECT_EQ(h.window.presented, 1);

  calls.clear();
  transition = true;  // no updates, the overlay over the tree
  h.Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"overlay", "controls", "windows"}));

  calls.clear();
  video = true;  // nothing drawn or presented
  h.Frame();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(h.window.presented, 2);
}

}  // namespace
}  // namespace sorbeth::test
