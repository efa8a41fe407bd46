// Leaving special states, `reset` and the right-click script: the states LeaveSpecialState ends,
// what a boot clears, and a right-click script that cannot be left.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "EngineHarness.h"

namespace sorbeth::test {
namespace {

TEST(SpecialStates, LeaveEndsTheTextInputWaitButNotAWaitOrARestore) {
  CEngineHarness h(Files{{"main.iet", "[wait time=100000][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  ASSERT_EQ(h.engine->State(), TimedWait);
  h.engine->LeaveSpecialState();  // an ordinary wait ends by its own rules
  EXPECT_EQ(h.engine->State(), TimedWait);

  h.engine->SetState(Running);
  h.engine->BeginTextInputWait();
  EXPECT_EQ(h.engine->State(), TimedWait);
  h.engine->LeaveSpecialState();
  EXPECT_EQ(h.engine->State(), Running);
  h.engine->BeginTextInputWait();
  h.engine->SetState(ClickWait);  // another wait replaces the input's
  h.engine->SetState(TimedWait);
  h.engine->LeaveSpecialState();
  EXPECT_EQ(h.engine->State(), TimedWait);

  h.engine->SetState(Running);
  h.engine->SetState(Restoring);
  h.engine->LeaveSpecialState();
  EXPECT_EQ(h.engine->State(), Restoring);
  h.engine->FinishRestoring();
  EXPECT_EQ(h.engine->State(), Running);
}

TEST(SpecialStates, ResetForgetsThatTheRightClickScriptWasAllowed) {
  // The first boot allows the right-click script and resets; the second stops.
  CEngineHarness h(Files{{"main.iet",
                          "[if estimate=\"$s.booted == 1\"][stop][/if]"
                          "[var name=s.booted data=1][rclick allow=1][reset]"},
                         {"rclick.iet", "[var name=entered data=1][return]"}});
  ASSERT_FALSE(h.Boot());
  h.Frames(70);  // the reset's one-second fade
  ASSERT_EQ(h.engine->State(), Stopped);
  h.keys.triggered = {kKeyRightButton};
  h.Frames(2);
  EXPECT_EQ(h.Var("entered"), "<absent>");
}

TEST(SpecialStates, ARightClickScriptWithoutLeaveLabelEndsTheFrame) {
  CEngineHarness h(Files{{"main.iet", "[rclick allow=1][stop]"},
                         {"rclick.iet", "[var name=entered data=1][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  h.keys.triggered = {kKeyRightButton};
  h.Frame();
  EXPECT_EQ(h.Var("entered"), "1");
  // Leaving needs the label "leave"; without it the frame ends with one line instead of
  // trying again for as long as the button stays triggered.
  h.keys.triggered = {kKeyRightButton};
  h.keys.down = {kKeyRightButton};
  h.Frame();
  EXPECT_EQ(std::count_if(h.log.begin(), h.log.end(),
                          [](const std::string& line) {
                            return line.find("[rclick file=\"rclick.iet\" label=\"leave\"]") !=
                                   std::string::npos;
                          }),
            1);
  h.keys.down.clear();
  h.Frame();
  EXPECT_EQ(h.engine->State(), Stopped);
}

// A loop that never waits keeps running inside one frame, as the frame rules say; it is reported
// once with the command being run, and closing the window ends the frame so that the game quits.
TEST(LongFrames, ARunawayLoopIsReportedAndEndsWhenTheWindowCloses) {
  CEngineHarness h(Files{{"main.iet",
                          "[var name=i data=0]\n[loop estimate=\"$i >= 0\"]\n"
                          "[var name=i data=\"$i + 1\"]\n[/loop]\n"}});
  CEngineSetup setup = CEngineSetup::FromConfiguration(&h.host);
  setup.longFrame = std::chrono::milliseconds(0);
  setup.watchAfter = std::chrono::milliseconds(0);
  h.engine = std::make_unique<CSorbeth>(setup);
  AddStandardModules(*h.engine);
  h.host.closeRequested = true;
  ASSERT_FALSE(h.Boot());
  h.Frame();  // returns: the window asked to close
  EXPECT_EQ(h.engine->State(), Running);
  const auto reports = std::count_if(h.log.begin(), h.log.end(), [](const std::string& line) {
    return line.find("1フレームの実行が") != std::string::npos;
  });
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(std::any_of(h.log.begin(), h.log.end(), [](const std::string& line) {
    return std::regex_search(line, std::regex("main\\.iet\\([234]\\): 1フレームの実行が"));
  })) << ::testing::PrintToString(h.log);
}

}  // namespace
}  // namespace sorbeth::test
