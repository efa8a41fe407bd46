// The backlog: storing a finished page of 20 lines of 40 characters (with colour changes, ruby and
// voice marks, 101 pages already held, so the oldest goes), and showing a stored page again in a
// message window (IPA Gothic, glyphs cached): replaying its elements, laying it out and drawing it
// into a 1280 x 720 frame.
#include <benchmark/benchmark.h>

#include <string>

#include "MessageWindow.h"
#include "text/BackLog.h"

namespace sorbeth {
namespace {

// A full page as its record holds it: every line a run of text, every other line with a colour
// change, a ruby block and a voiced passage.
CBackLog::Page FullPage() {
  CBackLog::Page page;
  const auto text = [&](int characters) {
    page.emplace_back(CScriptBlock::Text, 1, PageText(characters));
  };
  const auto tag = [&](const char* name, CScriptBlock::Attributes attributes = {}) {
    page.emplace_back(CScriptBlock::Tag, 1, name, std::move(attributes));
  };
  for (int line = 0; line < kRows; ++line) {
    if (line % 2 == 0) {
      text(kColumns);
    } else {
      tag("voice", {{"file", "v" + std::to_string(line)}, {"id", "v"}});
      tag("font", {{"color", "0xFFCC00"}});
      text(20);
      tag("/font");
      tag("ruby", {{"text", PageText(4)}});
      text(2);
      tag("/ruby");
      text(kColumns - 22);
      tag("/voice");
    }
    tag("rt");
  }
  return page;
}

// The styles in force when the page began: the window's own (its area among them) and a red one.
CBackLog::FontStack PageStart() {
  const CFontProperty style(CBenchWindow().NewPage()->GetProperty());
  CFontProperty red = style;
  red.color = 0xFF0000;
  return {style, red, style};
}

void BM_AddPageToAFullBacklog(benchmark::State& state) {
  CBackLog backlog;
  const CBackLog::Page page = FullPage();
  const CBackLog::FontStack start = PageStart();
  for (size_t i = 0; i < CBackLog::kMaxPages; ++i) backlog.AddPage(start, page, true, "");
  for (auto _ : state) {
    backlog.AddPage(start, page, true, "chapter 1");
    benchmark::DoNotOptimize(backlog.GetPageCount());
  }
}
BENCHMARK(BM_AddPageToAFullBacklog)->Unit(benchmark::kMicrosecond);

void BM_ShowABacklogPage(benchmark::State& state) {
  CBenchWindow window;
  CBackLog backlog;
  backlog.AddPage(PageStart(), FullPage(), true, "");
  std::shared_ptr<CLinkableTextRenderer> text = window.NewPage();
  // The glyphs are in the cache before the measurement, as they are once the page was read.
  backlog.RenderPage(backlog.GetPageFonts(0), backlog.GetPage(0), text);
  if (text->GetCharCount() < kColumns * kRows) {
    state.SkipWithError("the page did not take the characters (is IPA Gothic installed?)");
    return;
  }
  for (auto _ : state) {
    text->ClearPage();
    backlog.RenderPage(backlog.GetPageFonts(0), backlog.GetPage(0), text);
    text->StartInEffects({}, true);
    window.DrawFrame(*text);
  }
}
BENCHMARK(BM_ShowABacklogPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorbeth
