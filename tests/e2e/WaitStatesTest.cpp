// Whole games run headless with scripted input: the wait states, skipping and handlers.
#include <gtest/gtest.h>

#include <regex>

#include "E2eSupport.h"

namespace sorbeth::test {
namespace {

TEST(WaitStates, TimedWaitEndsInTheFirstFrameAfterItsTime) {
  // Frame n runs at 1000 + n * 16.67 ms of virtual time (truncated): frame 1 at 1016 ms starts
  // the wait, which lasts until 1516 ms; frame 31 runs at 1516 ms (not later), frame 32 after it.
  CE2eGame game("wait_time");
  EXPECT_EQ(game.Run(Frames(31)).Var("done"), "<absent>");
  GameRun run = game.Run(Frames(32));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("done"), "1");
}

TEST(WaitStates, ClickEndsAnInputWaitBeforeItsTime) {
  CE2eGame game("wait_input");
  EXPECT_EQ(game.Run(Frames(9)).Var("done"), "<absent>");
  EXPECT_EQ(game.Run(Frames(10)).Var("done"), "1");
  // Without input, the same wait lasts its two seconds: it ends in frame 122 (3033 ms).
  EXPECT_EQ(game.Run(Frames(120), "# no input\n").Var("done"), "<absent>");
  EXPECT_EQ(game.Run(Frames(122), "# no input\n").Var("done"), "1");
}

TEST(WaitStates, AClickPressedAndReleasedBetweenFramesAdvances) {
  CE2eGame game("quick_click");
  EXPECT_EQ(game.Run(Frames(4)).Var("after"), "<absent>");
  EXPECT_EQ(game.Run(Frames(5)).Var("after"), "1");
}

TEST(WaitStates, WaitWithInput2IsPassedOverWhileSkipping) {
  CE2eGame game("wait_skipped");
  GameRun run = game.Run(Frames(5));
  EXPECT_EQ(run.Var("done"), "1");
  EXPECT_EQ(run.Var("s.status.controlskip"), "1");
  EXPECT_EQ(game.Run(Frames(5), "# no Control\n").Var("done"), "<absent>");
}

TEST(WaitStates, CommandSkipStopsAtTheFirstUnreadCommand) {
  CE2eGame game("command_skip");
  GameRun run = game.Run(Frames(60));
  EXPECT_EQ(run.Var("pass"), "2");
  EXPECT_EQ(run.Var("seen2"), "2");
  EXPECT_EQ(run.Var("unread"), "2");
  EXPECT_EQ(run.Var("after"), "<absent>");
  EXPECT_EQ(run.Var("s.status.commandskip"), "0");
}

TEST(WaitStates, ControlSkipLastsExactlyWhileControlIsHeld) {
  CE2eGame game("control_skip");
  // Control is down from frame 1 to frame 19: the first click wait (frame 1) ends in frame 2,
  // and every frame from 2 to 19 passes one click wait of the loop.
  GameRun during = game.Run(Frames(19));
  EXPECT_EQ(during.Var("n"), "18");
  EXPECT_EQ(during.Var("s.status.controlskip"), "1");
  GameRun after = game.Run(Frames(40));
  EXPECT_EQ(after.Var("n"), "18");
  EXPECT_EQ(after.Var("s.status.controlskip"), "0");
}

TEST(WaitStates, ExecSkipTogglesCommandSkipEvenWhenSkippingIsNotAllowed) {
  CE2eGame game("exec_skip");
  ASSERT_EQ(game.Run().status, 0);  // the first run reads every command
  GameRun run = game.Run();
  EXPECT_EQ(run.Var("a"), "1");
  EXPECT_EQ(run.Var("b"), "0");
}

TEST(Handlers, OnlyTheKeyHandlerLeavesAStop) {
  CE2eGame game("stop_key_handler");
  GameRun early = game.Run(Frames(9));
  EXPECT_EQ(early.Var("done"), "<absent>");
  GameRun run = game.Run(Frames(20));
  EXPECT_EQ(run.Var("done"), "1");
  EXPECT_EQ(run.Var("bad"), "<absent>");
}

TEST(Handlers, CalledHandlerReturnsToTheInterruptedWait) {
  CE2eGame game("handler_call");
  GameRun called = game.Run(Frames(9));
  EXPECT_EQ(called.Var("inside"), "1");
  EXPECT_EQ(called.Var("after"), "<absent>");
  EXPECT_EQ(game.Run(Frames(12)).Var("after"), "1");
}

TEST(Handlers, RightClickScriptIsEnteredAndLeft) {
  CE2eGame game("right_click");
  GameRun inside = game.Run(Frames(9));
  EXPECT_EQ(inside.Var("entered"), "1");
  EXPECT_EQ(inside.Var("left"), "<absent>");
  GameRun left = game.Run(Frames(14));
  EXPECT_EQ(left.Var("left"), "1");
  EXPECT_EQ(left.Var("after"), "<absent>");
  GameRun done = game.Run(Frames(20));
  EXPECT_EQ(done.Var("entered"), "1");
  EXPECT_EQ(done.Var("after"), "1");
}

TEST(Handlers, KeyConfigRebindsTheAdvanceToAWheelStep) {
  CE2eGame game("keyconfig_wheel");
  EXPECT_EQ(game.Run(Frames(9)).Var("after"), "<absent>");
  EXPECT_EQ(game.Run(Frames(12)).Var("after"), "1");
}

TEST(Boot, EndOfTheBootFileClosesTheGame) {
  CE2eGame game("boot_end");
  GameRun run = game.Run();  // no frame limit: the game must end by itself
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("x"), "1");
}

TEST(Boot, MissingBootFileFailsWithStatus2) {
  CE2eGame game("boot_end");
  std::filesystem::remove(game.Folder() / "main.iet");
  GameRun run = game.Run();
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("起動スクリプト"), std::string::npos) << run.output;
}

TEST(LongFrames, AHeadlessRunawayLoopEndsAtItsTimeoutWithItsOwnStatus) {
  CE2eGame game("runaway_loop");
  const std::string log = (game.Folder() / "run.log").string();
  GameRun run = game.Run({"-frames", "10", "-timeout", "1", "-log", log, "-loglevel", "1"});
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("-timeout"), std::string::npos) << run.output;
  // The line names the file and the line of one of the loop's commands.
  EXPECT_TRUE(
      std::regex_search(ReadFileBytes(log), std::regex("main\\.iet\\([345]\\): 1フレームの実行が")))
      << ReadFileBytes(log);
}

}  // namespace
}  // namespace sorbeth::test
