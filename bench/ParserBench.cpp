// Parsing speed of a 5 MB Shift_JIS scenario of message lines, tags, labels and comments.
#include <benchmark/benchmark.h>

#include <string>

#include "base/TextCodec.h"
#include "script/SorbethParser.h"

namespace {

using sorbeth::CSorbethParser;

// The UTF-8 block is converted to Shift_JIS once and then appended whole until the size reaches
// `bytes`. The result is the first multiple of the block size at or above `bytes`.
std::string MakeScenario(size_t bytes) {
  const std::string block = sorbeth::Utf8ToGameText(
      "*scene\n"
      "; 場面の始まり\n"
      "[lyc id=bg file=\"bg\\room.png\" left=0 top=0]\n"
      "[trans type=crossfade time=500]\n"
      "　ある日の暮方の事である。一人の下人が、羅生門の下で雨やみを待っていた。[r]\n"
      "　広い門の下には、この男のほかに誰もいない。ただ、所々丹塗の剥げた、大きな円柱に、"
      "蟋蟀が一匹とまっている。@\n"
      "[voice file=\"v0001\"]「表へ出ろ。予定を申し上げる。」[l][r]\n"
      "[if estimate=\"$f.count > 3\"]\n"
      "[var name=f.count data=\"$f.count + 1\"]\n"
      "[/if]\n"
      "\n",
      sorbeth::kShiftJis);
  std::string scenario;
  // Reserving bytes plus one block covers the last append's overshoot, so the string never
  // reallocates while it grows.
  scenario.reserve(bytes + block.size());
  while (scenario.size() < bytes) scenario += block;
  return scenario;
}

void BM_ParseShiftJisScenario(benchmark::State& state) {
  // 5 << 20 is 5,242,880 bytes, the 5 MB of the benchmark's name.
  const std::string scenario = MakeScenario(5 << 20);
  size_t records = 0;
  for (auto _ : state) {
    // A new parser on each iteration keeps records from piling up across passes.
    CSorbethParser parser(sorbeth::kShiftJis);
    parser.Parse(scenario);
    records = parser.Records().size();
    benchmark::DoNotOptimize(records);
  }
  // The byte count uses the real scenario size, which includes the overshoot of the last block.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scenario.size()));
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_ParseShiftJisScenario)->Unit(benchmark::kMillisecond);

// The same scenario with a line-end command inserted after every text line.
void BM_ParseWithLineEndCommands(benchmark::State& state) {
  // The directive line is prepended, so it comes before every text line it applies to. Its bytes
  // count in the throughput.
  const std::string scenario =
      "[&scpsupport mode=add command=\"[l][r]\"]\n" + MakeScenario(5 << 20);
  for (auto _ : state) {
    CSorbethParser parser(sorbeth::kShiftJis);
    parser.Parse(scenario);
    benchmark::DoNotOptimize(parser.Records().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scenario.size()));
}
BENCHMARK(BM_ParseWithLineEndCommands)->Unit(benchmark::kMillisecond);

}  // namespace
