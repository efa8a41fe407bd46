// A message window of 40 x 20 characters at 24 pixels (IPA Gothic, glyphs already cached) drawn
// into a 1280 x 720 frame: a frame that adds one character to a full page (print, start its
// appearance, update and draw the whole page), and a whole page appearing at once (print 800
// characters, lay them out, update and draw).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "display/Layer.h"
#include "file/GameFile.h"
#include "graphics/SoftwareRenderer.h"
#include "text/FreeTypeFont.h"
#include "text/GlyphCache.h"
#include "text/LinkableTextRenderer.h"

namespace sorbeth {
namespace {

const char* const kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr int kColumns = 40, kRows = 20, kSize = 24;

// Kana and common kanji, repeated to fill the page.
std::string PageText(int characters) {
  static const std::string kCycle =
      "\u3042\u308b\u65e5\u306e\u66ae\u65b9\u306e\u4e8b\u3067\u3042\u308b\u3002\u4e00\u4eba\u306e"
      "\u4e0b\u4eba\u304c\u3001\u7f85\u751f\u9580\u306e\u4e0b\u3067\u96e8\u3084\u307f\u3092\u5f85"
      "\u3063\u3066\u3044\u305f";
  const size_t cycle = kCycle.size() / 3;  // every character takes three bytes
  std::string text;
  for (size_t i = 0; i < static_cast<size_t>(characters); ++i) {
    text += kCycle.substr((i % cycle) * 3, 3);
  }
  return text;
}

struct CWindow {
  std::shared_ptr<CSoftwareRenderer> renderer = std::make_shared<CSoftwareRenderer>();
  std::shared_ptr<CFontRenderer> font;
  CSurface frame;

  CWindow() {
    auto backEnd = std::make_shared<CFreeTypeFont>();
    std::string bytes;
    if (!ReadGameFile(kGothic, bytes)) {
      backEnd->SelectBytes(kGothic, std::make_shared<const std::string>(std::move(bytes)), kSize);
    }
    auto surfaces = std::make_shared<CSurfaceFactory>();
    font = std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>>{backEnd}, surfaces);
    frame.Init(1280, 720, ISurface::PIXEL_X8R8G8B8, 0);
    renderer->SetRenderTarget(&frame);
  }
  std::shared_ptr<CLinkableTextRenderer> NewPage() const {
    auto text = std::make_shared<CLinkableTextRenderer>(
        font, std::make_shared<CLayerFactory>(renderer, nullptr),
        std::make_shared<CSurfaceFactory>());
    text->SetEncoding(kUtf8);
    CTextProperty p;
    p.face = p.rubyface = kGothic;
    p.size = kSize;
    p.left = 40;
    p.top = 20;
    p.width = kColumns * kSize;
    // Lines of 32 pixels with the ruby row; line breaking moves some characters down, so the
    // area has room for two lines more.
    p.height = (kRows + 2) * 32;
    text->SetProperty(p);
    return text;
  }
  void DrawFrame(CTextRenderer& text) {
    text.Update(CMatrix2D(), 255);
    text.Draw(CMatrix2D(), 255);
  }
};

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
  CWindow window;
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
  CWindow window;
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
