// A headless game that runs Lua: load-time block, calllua, the frame and click-wait hooks.
#include <gtest/gtest.h>

#include "E2eSupport.h"

namespace sorbeth::test {
namespace {

TEST(LuaGame, HooksAndCallsDriveTheScenario) {
  CE2eGame game("lua_hooks");
  GameRun run = game.Run({"-frames", "30"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("greeting"), "hello");
  EXPECT_EQ(run.Var("size"), "5");
  // The hook is bound in frame 1 and runs from frame 2 on: its tenth call is in frame 11.
  EXPECT_EQ(run.Var("tenth"), "1183");
  // The wait of 100 ms from frame 1 (1016 ms) ends in frame 8, which enters the click wait.
  EXPECT_EQ(run.Var("waited"), "7");
  EXPECT_EQ(run.Var("done"), "1");
  EXPECT_EQ(run.output.find("[Lua]"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace sorbeth::test
