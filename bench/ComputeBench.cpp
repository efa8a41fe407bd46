// Evaluations per second of the expressions scenarios evaluate most: conditions of `if` and
// `loop`, and attribute values built from variables.
#include <benchmark/benchmark.h>

#include "script/SorbethVariables.h"

namespace sorbeth {
namespace {

// The store is filled once and shared by every benchmark in this file. The thousand f.var entries
// make each lookup search a store of more than a thousand variables.
CSorbethVariables& Store() {
  static CSorbethVariables vars;
  static bool filled = false;
  if (!filled) {
    for (int i = 0; i < 1000; ++i) vars.SetInt("f.var" + std::to_string(i), i);
    vars.SetInt("f.count", 12);
    vars.SetInt("s.flag", 1);
    vars.SetInt("f.i", 2);
    vars.SetString("f.item3", "three");
    vars.SetString("f.name", "5");  // a game variable after loading a save
    filled = true;
  }
  return vars;
}

void Evaluate(benchmark::State& state, const char* expression) {
  CSorbethVariables& vars = Store();
  for (auto _ : state) {
    // Evaluate yields the typed result, while EvaluateToString below also turns it into text.
    // Comparing the two condition benchmarks shows what that conversion costs.
    std::optional<CVariant> value = vars.Evaluate(expression);
    benchmark::DoNotOptimize(value);
  }
  // One item per iteration makes the reported items per second equal to evaluations per second.
  state.SetItemsProcessed(state.iterations());
}

void EvaluateToString(benchmark::State& state, const char* expression) {
  CSorbethVariables& vars = Store();
  for (auto _ : state) {
    std::string text = vars.EvaluateToString(expression);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(Evaluate, condition, "f.count + 1 > 10 && s.flag == 1");
BENCHMARK_CAPTURE(EvaluateToString, condition, "f.count + 1 > 10 && s.flag == 1");
BENCHMARK_CAPTURE(EvaluateToString, variable, "f.count");
// With f.i = 2 the bracketed part is 3, which names f.item3, set to "three" in the store.
BENCHMARK_CAPTURE(EvaluateToString, spliced_name, "f.item(f.i+1)");
BENCHMARK_CAPTURE(EvaluateToString, string_compare, "f.name == '5' || f.name + 'x' == '5x'");
BENCHMARK_CAPTURE(EvaluateToString, arithmetic, "(f.count * 3 + 7) / 2 - f.i % 5");

void ScopedLookup(benchmark::State& state) {
  CSorbethVariables& vars = Store();
  // The pushed scope adds a variable beside the global ones. It is popped after the loop, so later
  // benchmarks see the store as Store() left it.
  vars.PushScope();
  vars.TopScope()->SetString("a", "1");
  for (auto _ : state) benchmark::DoNotOptimize(vars.GetInt("f.count") + vars.GetInt("a"));
  vars.PopScope();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScopedLookup);

}  // namespace
}  // namespace sorbeth
