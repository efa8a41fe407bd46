// Scripts that never return or never stop allocating: the count hook's time limit, the closing
// window and the long-frame line, the allocator's limit. Each stop is the usual Lua error line and
// the scenario goes on. Small limits keep the tests short.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "LuaHarness.h"
#include "lua/Lua.h"
#include "support/ProcessProbes.h"

namespace sorbeth::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTimeLimit100 = "LUA_TIME_LIMIT=100\n";
constexpr const char* kStoppedByTime = "Luaの実行が上限の100ミリ秒を超えたため中断しました。";

struct EndlessCase {
  const char* name;
  const char* scenario;
  const char* line;  // the error line expected in the log
};

TEST(LuaLimits, AnEndlessScriptStopsAtItsTimeLimitAndTheScenarioGoesOn) {
  const EndlessCase cases[] = {
      // The reproduction: a block that never returns while its file loads.
      {"load-time block", "[lua]while true do end[/lua]\n[var name=after data=1][stop]",
       "main.iet(1): [Lua] main.iet:1: "},
      {"calllua",
       "[lua]\nfunction spin(e)\n  while true do end\nend\n[/lua]\n"
       "[calllua function=spin]\n[var name=after data=1][stop]",
       "main.iet(6): [Lua] main.iet:3: "},
      // pcall inside the script cannot swallow the stop.
      {"pcall",
       "[lua]\nfunction spin(e)\n  while true do pcall(function() while true do end end) end\n"
       "end\n[/lua]\n[calllua function=spin]\n[var name=after data=1][stop]",
       "main.iet(6): [Lua] main.iet:3: "},
      {"coroutine",
       "[lua]\nfunction spin(e)\n  while true do\n    coroutine.resume(coroutine.create(\n"
       "      function() while true do end end))\n  end\nend\n[/lua]\n"
       "[calllua function=spin]\n[var name=after data=1][stop]",
       "main.iet(9): [Lua] main.iet:"},
  };
  for (const EndlessCase& c : cases) {
    SCOPED_TRACE(c.name);
    CLuaHarness h(Files{{"main.iet", c.scenario}}, kTimeLimit100);
    const auto start = Clock::now();
    ASSERT_FALSE(h.Boot());
    h.Frame();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(h.Var("after"), "1");
    EXPECT_EQ(h.Count(std::string(c.line)), 1) << ::testing::PrintToString(h.log);
    EXPECT_EQ(h.Count(kStoppedByTime), 1) << ::testing::PrintToString(h.log);
    // The state serves the next call as before.
    h.Run("x = 1");
  }
}

TEST(LuaLimits, AnEndlessFrameHookIsStoppedAndSwitchedOff) {
  CLuaHarness h(Files{{"main.iet",
                       "[lua]\n"
                       "function spin(e) while true do end end\n"
                       "function init(e) e:setEventHandler({onEnterFrame='spin'}) end\n"
                       "[/lua]\n"
                       "[calllua function=init][stop]"}},
                kTimeLimit100);
  ASSERT_FALSE(h.Boot());
  h.Frames(3);
  EXPECT_EQ(h.Count(std::string("[Lua] OnEnterFrame -> spin(): main.iet:2: ") + kStoppedByTime), 1)
      << ::testing::PrintToString(h.log);
  EXPECT_EQ(h.engine->LuaHookNames().onEnterFrame, "");
}

// The reproduction (strings of 1 MB kept for ever), with the strings made faster, and a limit
// of 32 MB.
const Files kAllocatingForEver{
    {"main.iet",
     "[lua]local t={} local k=('x'):rep(1000) while true do t[#t+1]=k:rep(1000)..#t end[/lua]\n"
     "[var name=after data=1][stop]"}};
constexpr const char* kMemoryLimit32M = "LUA_MEMORY_LIMIT=33554432\n";

TEST(LuaLimits, AScriptThatNeverStopsAllocatingIsStoppedAtTheMemoryLimit) {
  CLuaHarness h(kAllocatingForEver, kMemoryLimit32M);
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(h.Var("after"), "1");
  EXPECT_EQ(h.Count("main.iet(1): [Lua] Luaのメモリー使用量が上限の33554432バイトを超えたため"
                    "中断しました。"),
            1)
      << ::testing::PrintToString(h.log);
  // What the stopped script held is given back, so the next script has room again.
  EXPECT_LT(h.Lua().MemoryUsed(), size_t{4} << 20);
  h.Run("local s = ('y'):rep(1000000):rep(8) assert(#s == 8000000)");
  // One allocation past the limit fails alone, too.
  EXPECT_TRUE(h.Lua().RunChunk("local s = ('y'):rep(1000000):rep(40)"));
  EXPECT_NE(h.Lua().GetLastError().find("バイトを超えたため"), std::string::npos);
}

TEST(LuaLimits, TheProcessStaysNearTheMemoryLimit) {
  const CPeakMemoryRun run = MeasurePeakMemory([] {
    CLuaHarness h(kAllocatingForEver, kMemoryLimit32M);
    if (h.Boot()) return false;
    h.Frame();
    return h.Var("after") == "1";
  });
  ASSERT_TRUE(run.ran);
  EXPECT_TRUE(run.result);
  // AddressSanitizer keeps freed blocks in quarantine (256 MB at most) and adds its shadow.
  EXPECT_LT(run.peakGrowth, int64_t{kUnderAddressSanitizer ? 400 : 80} << 20) << run.peakGrowth;
  std::printf("peak growth: %lld bytes\n", static_cast<long long>(run.peakGrowth));
}

TEST(LuaLimits, TheLongFrameLineNamesTheScriptAndLine) {
  CLuaHarness h(Files{{"main.iet",
                       "[lua]\nfunction spin(e)\n  while true do end\nend\n[/lua]\n"
                       "[calllua function=spin]\n[var name=after data=1][stop]"}},
                "LUA_TIME_LIMIT=200\n", [](CEngineSetup& setup) {
                  setup.longFrame = std::chrono::milliseconds(50);
                  setup.watchAfter = std::chrono::milliseconds(0);
                });
  ASSERT_FALSE(h.Boot());
  h.Frame();
  int reports = 0;
  for (const std::string& line : h.log) {
    reports += std::regex_search(line, std::regex("1フレームの実行が"));
  }
  EXPECT_EQ(reports, 1) << ::testing::PrintToString(h.log);
  EXPECT_TRUE(h.Logged("main.iet(6): [Lua] main.iet:3: 1フレームの実行が0秒を超えています。"))
      << ::testing::PrintToString(h.log);
  EXPECT_EQ(h.Var("after"), "1");
}

TEST(LuaLimits, ClosingTheWindowStopsAScriptLongBeforeItsLimit) {
  CLuaHarness h(Files{{"main.iet",
                       "[lua]\nfunction spin(e)\n  while true do end\nend\n[/lua]\n"
                       "[calllua function=spin]\n[var name=after data=1][stop]"}},
                "LUA_TIME_LIMIT=60000\n",
                [](CEngineSetup& setup) { setup.watchAfter = std::chrono::milliseconds(0); });
  ASSERT_FALSE(h.Boot());
  h.host.closeRequested = true;
  const auto start = Clock::now();
  h.Frame();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(h.Count("main.iet(6): [Lua] main.iet:3: ゲームが終了するためLuaの実行を中断しました。"),
            1)
      << ::testing::PrintToString(h.log);
}

}  // namespace
}  // namespace sorbeth::test
