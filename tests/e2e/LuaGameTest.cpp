// A headless game that runs Lua: load-time block, calllua, the frame and click-wait hooks.
#include <gtest/gtest.h>

#include <chrono>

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

using Clock = std::chrono::steady_clock;

std::map<std::string, std::string> GameOf(const std::string& settings, const std::string& main) {
  return {{"system.ini", "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\n" + settings},
          {"main.iet", main}};
}

// The reproductions of a block that never returns and one that never stops allocating while
// their file loads: the game starts, logs the Lua error line and plays on to its end.
TEST(LuaGame, EndlessBlocksAtLoadAreStoppedAndTheGamePlaysOn) {
  const struct {
    const char* name;
    const char* settings;
    const char* block;
    const char* line;
  } cases[] = {
      {"lua-load-loop", "LUA_TIME_LIMIT=200\n", "[lua]while true do end[/lua]",
       "main.iet(1): [Lua] main.iet:1: Luaの実行が上限の200ミリ秒を超えたため中断しました。"},
      {"lua-load-memory", "LUA_MEMORY_LIMIT=16777216\n",
       "[lua]local t={} while true do t[#t+1]=('x'):rep(1000000)..#t end[/lua]",
       "main.iet(1): [Lua] Luaのメモリー使用量が上限の16777216バイトを超えたため中断しました。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CE2eGame game(GameOf(c.settings, std::string(c.block) + "\n[var name=after data=1]\n[exit]"));
    const std::string log = (game.Folder() / "run.log").string();
    const auto start = Clock::now();
    GameRun run = game.Run({"-log", log, "-loglevel", "1", "-timeout", "30"});
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Var("after"), "1");
    EXPECT_NE(ReadFileBytes(log).find(c.line), std::string::npos) << ReadFileBytes(log);
  }
}

// No hook runs inside one C function: a pattern match that takes hours is ended by the watchdog
// 0.7 s after -timeout, with the long-frame line naming the command and the script.
TEST(LuaGame, AScriptStuckInsideOneCFunctionIsEndedByTheWatchdog) {
  CE2eGame game(GameOf("",
                       "[lua]\n"
                       "function stuck(e)\n"
                       "  local s = ('x'):rep(300000)\n"
                       "  s:find('.-y')\n"
                       "end\n"
                       "[/lua]\n"
                       "[calllua function=stuck]\n"
                       "[exit]"));
  const std::string log = (game.Folder() / "run.log").string();
  const auto start = Clock::now();
  GameRun run = game.Run({"-log", log, "-loglevel", "1", "-timeout", "1"});
  const auto took = Clock::now() - start;
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_GE(took, std::chrono::milliseconds(1600));
  EXPECT_LT(took, std::chrono::seconds(4));  // a loaded machine starts the process slowly
  EXPECT_NE(run.output.find("-timeout"), std::string::npos) << run.output;
  EXPECT_NE(ReadFileBytes(log).find(
                "main.iet(7): [Lua] main.iet:2: 1フレームの実行が1秒を超えています。"),
            std::string::npos)
      << ReadFileBytes(log);
}

}  // namespace
}  // namespace sorbeth::test
