// The Lua bridge: the cost of a `calllua` of an empty function, and of Lua scripts that read and
// write scenario variables through the CLua object in a loop.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Configuration.h"
#include "base/DynamicVariables.h"
#include "engine/Sorbeth.h"
#include "file/ArchiveTable.h"
#include "script/SorbethVariables.h"
#include "tags/engine/EngineTagsModule.h"
#include "tags/lua/LuaModule.h"

namespace {

namespace fs = std::filesystem;
using namespace sorbeth;

constexpr const char* kScript =
    "[lua]\n"
    "function empty(e, t) end\n"
    "function get(e, t)\n"
    "  local v\n"
    "  for i = 1, 100000 do v = e:var('f.x') end\n"
    "end\n"
    "function set(e, t)\n"
    "  for i = 1, 100000 do e:tag({'var', name='f.x', data=i}) end\n"
    "end\n"
    "[/lua]\n"
    "[stop]\n";

// A booted engine with the Lua bridge on a game folder made for the benchmark.
class CLuaBenchGame {
 public:
  CLuaBenchGame() {
    dir_ = fs::temp_directory_path() / ("sorbeth-luabench-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "main.iet", std::ios::binary) << kScript;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    CDynamicVariables::Shutdown();
    LoadConfiguration("[WINDOWS]\nCHARSET=UTF-8\n");
    CDynamicVariables::Instance().SetString("GameDataPath", dir_.string());
    CDynamicVariables::Instance().SetString("SaveDataPath", dir_.string());
    ClearArchiveCaches();
    engine = std::make_unique<CSorbeth>(CEngineSetup::FromConfiguration());
    engine->AddModule(std::make_unique<CEngineTagsModule>());
    engine->AddModule(std::make_unique<CLuaModule>());
    failed = engine->Boot();
    engine->Variables().SetInt("f.x", 1);
  }
  ~CLuaBenchGame() {
    engine.reset();
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  std::unique_ptr<CSorbeth> engine;
  bool failed = false;

 private:
  fs::path dir_, previous_;
};

void BM_CallluaEmptyFunction(benchmark::State& state) {
  CLuaBenchGame game;
  if (game.failed) return state.SkipWithError("boot failed");
  const CScriptBlock command(CScriptBlock::Tag, 1, "calllua", {{"function", "empty"}});
  for (auto _ : state) benchmark::DoNotOptimize(game.engine->Execute(command, false));
}
BENCHMARK(BM_CallluaEmptyFunction)->Unit(benchmark::kMicrosecond);

// One iteration is one `calllua` whose function makes 100,000 calls of the getter (`var`) or of
// the setter (`tag` with a `var` command).
void BM_LuaVariableCalls(benchmark::State& state, const char* function) {
  CLuaBenchGame game;
  if (game.failed) return state.SkipWithError("boot failed");
  CLua& lua = game.engine->Find<CLuaModule>()->Lua();
  for (auto _ : state) {
    if (lua.CallHook(function)) return state.SkipWithError(lua.GetLastError().c_str());
  }
  state.counters["calls/s"] =
      benchmark::Counter(100000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_LuaVariableCalls, Getter100k, "get")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LuaVariableCalls, Setter100k, "set")->Unit(benchmark::kMillisecond);

}  // namespace
