// Interpreter throughput: commands per second for scenarios that never wait.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/Configuration.h"
#include "base/DynamicVariables.h"
#include "base/Log.h"
#include "engine/Sorbeth.h"
#include "file/ArchiveTable.h"
#include "tags/engine/EngineTagsModule.h"

namespace {

namespace fs = std::filesystem;
using namespace sorbeth;

// A game folder with `main.iet`, entered as the working directory for the benchmark's lifetime.
class CBenchGame {
 public:
  // The folder name comes from the process id, so benchmarks in one run reuse the same path one
  // after another. Dynamic variables are shut down before the configuration is loaded, and the
  // archive caches are cleared, so no setting or listing from an earlier game folder carries over.
  explicit CBenchGame(const std::string& script) {
    dir_ = fs::temp_directory_path() / ("sorbeth-bench-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "main.iet", std::ios::binary) << script;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    CDynamicVariables::Shutdown();
    LoadConfiguration("[WINDOWS]\nCHARSET=UTF-8\n");
    CDynamicVariables::Instance().SetString("GameDataPath", dir_.string());
    CDynamicVariables::Instance().SetString("SaveDataPath", dir_.string());
    ClearArchiveCaches();
  }
  ~CBenchGame() {
    // The previous working directory is restored before the folder is deleted.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

 private:
  fs::path dir_, previous_;
};

// One frame runs every command up to the `stop` at the end: 3 commands per loop pass.
void BM_NonWaitingCommands(benchmark::State& state) {
  const int passes = static_cast<int>(state.range(0));
  // The script sets i to 0, runs the loop while i < passes, adds 1 to i on each pass, and ends at
  // stop.
  CBenchGame game("[var name=i data=0]\n[loop estimate=\"$i < " + std::to_string(passes) +
                  "\"]\n[var name=i data=\"$i + 1\"]\n[/loop]\n[stop]\n");
  int64_t commands = 0;
  for (auto _ : state) {
    // Building and booting the engine stays outside the timing, so only FrameUpdate is measured.
    state.PauseTiming();
    CSorbeth engine(CEngineSetup::FromConfiguration());
    engine.AddModule(std::make_unique<CEngineTagsModule>());
    // A true result from Boot is treated as a failed boot.
    if (engine.Boot()) {
      state.SkipWithError("boot failed");
      return;
    }
    state.ResumeTiming();
    engine.FrameUpdate(1000);
    benchmark::DoNotOptimize(engine.State());
    // Each pass costs 3 commands and the script adds 3 more: with 333,333 passes, one iteration
    // counts 999,999 + 3 = 1,000,002 commands.
    commands += 3LL * passes + 3;
  }
  // kIsRate divides the total by the measured time, which gives commands per second.
  state.counters["commands/s"] =
      benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NonWaitingCommands)->Arg(333333)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with trace lines formatted (debug mode 1, level 3) into a discarded console.
void BM_NonWaitingCommandsTraced(benchmark::State& state) {
  const int passes = static_cast<int>(state.range(0));
  CBenchGame game("[var name=i data=0]\n[loop estimate=\"$i < " + std::to_string(passes) +
                  "\"]\n[var name=i data=\"$i + 1\"]\n[/loop]\n[stop]\n");
  // Trace output goes to /dev/null, so the cost measured is formatting the lines, not terminal
  // output.
  FILE* sink = std::fopen("/dev/null", "w");
  int64_t commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CSorbeth engine(CEngineSetup::FromConfiguration());
    engine.AddModule(std::make_unique<CEngineTagsModule>());
    if (engine.Boot()) {
      state.SkipWithError("boot failed");
      return;
    }
    // The log settings are applied after Boot on each iteration, so boot messages are not
    // formatted under them.
    CLog::Instance().SetMode(1);
    CLog::Instance().SetLevel(3);
    CLog::Instance().SetConsole(sink);
    state.ResumeTiming();
    engine.FrameUpdate(1000);
    commands += 3LL * passes + 3;
  }
  // The log is reset before the sink is closed, so it never writes to a closed FILE.
  CLog::Instance().Reset();
  std::fclose(sink);
  state.counters["commands/s"] =
      benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}
// With a tenth of the passes, one iteration counts 3 × 33,333 + 3 = 100,002 commands.
BENCHMARK(BM_NonWaitingCommandsTraced)->Arg(33333)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
