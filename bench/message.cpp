// A message window of 40 x 20 characters at 24 pixels (IPA Gothic, glyphs already cached) drawn
// into a 1280 x 720 frame: a frame that adds one character to a full page (print, start its
// appearance, update and draw the whole page), and a whole page appearing at once (print 800
// characters, lay them out, update and draw).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "MessageWindow.h"

namespace sorbeth {
namespace {

bool FillPage(CTextRenderer& text, int characters, benchmark::State& state) {
  const int printed = text.Print(PageText(characters));
  if (printed != characters) {
    std::fprintf(stderr, "%d of %d characters printed\n", printed, characters);
    state.SkipWithError("the page did not take the characters (is IPA Gothic installed?)");
    return false;
  }
  return true;
}

void BM_FrameAddingOneCharacterToAFullPage(benchmark::State& state) {
  CBenchWindow window;
  const std::string one = PageText(1);
  std::shared_ptr<CLinkableTextRenderer> text;
  for (auto _ : state) {
    state.PauseTiming();
    text = window.NewPage();
    if (!FillPage(*text, kColumns * kRows - 1, state)) break;
    text->StartInEffects({}, true);
    window.DrawFrame(*text);
    state.ResumeTiming();
    text->Print(one);
    text->StartInEffects({}, true);
    window.DrawFrame(*text);
  }
}
BENCHMARK(BM_FrameAddingOneCharacterToAFullPage)->Unit(benchmark::kMillisecond);

void BM_FullPageAtOnce(benchmark::State& state) {
  CBenchWindow window;
  {
    // The glyphs are in the cache before the measurement, as they are after the first page.
    auto warm = window.NewPage();
    if (!FillPage(*warm, kColumns * kRows, state)) return;
  }
  std::shared_ptr<CLinkableTextRenderer> text = window.NewPage();
  for (auto _ : state) {
    text->ClearPage();
    FillPage(*text, kColumns * kRows, state);
    text->StartInEffects({}, true);
    window.DrawFrame(*text);
  }
}
BENCHMARK(BM_FullPageAtOnce)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorbeth
