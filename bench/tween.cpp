// The per-frame cost of the tween registry: a page of text effects is a few thousand tweens.
#include <benchmark/benchmark.h>

#include <memory>

#include "anim/Easing.h"
#include "anim/TweenBinding.h"
#include "anim/TweenRegistry.h"

namespace sorbeth {
namespace {

void BM_UpdateTweens(benchmark::State& state) {
  CTweenRegistry registry;
  int sink = 0;
  for (int64_t i = 0; i < state.range(0); ++i) {
    auto tween = std::make_unique<TTween<int>>([&sink](int v) { sink += v; }, 0, 255, 1000,
                                               static_cast<int>(i % kEasingCount));
    tween->SetRepeat(-1);
    registry.Register(std::move(tween));
  }
  unsigned now = 0;
  for (auto _ : state) {
    registry.Update(now);
    now += 16;
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateTweens)->Arg(100)->Arg(5000);

// A page change with n effect records binds n running tweens to one owner: the cost must grow
// linearly in n (each start used to sweep the whole list, n * n lookups).
void BM_BindRunningTweens(benchmark::State& state) {
  int sink = 0;
  for (auto _ : state) {
    CTweenRegistry registry;
    CTweenBinding binding(registry);
    for (int64_t i = 0; i < state.range(0); ++i) {
      binding.AddTween(registry.Register(
          std::make_unique<TTween<int>>([&sink](int v) { sink += v; }, 0, 255, 200)));
    }
    benchmark::DoNotOptimize(binding.Handles().size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BindRunningTweens)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_Ease(benchmark::State& state) {
  const int ease = static_cast<int>(state.range(0));
  double t = 0, sum = 0;
  for (auto _ : state) {
    sum += Ease(ease, t, 0, 255, 1000);
    t = t >= 999 ? 1 : t + 7;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Ease)
    ->Arg(kEaseLinear)
    ->Arg(kEaseInOutQuint)
    ->Arg(kEaseOutElastic)
    ->Arg(kEaseInOutBounce);

}  // namespace
}  // namespace sorbeth
