// A page of 400 distinct CJK characters at 24 pixels (IPA Gothic): laid out and rendered for the
// first time (every glyph rasterised, composed and packed), the same page again from the glyph
// cache, and the layout alone of a page already printed. Raw FreeType rasterising the same
// glyphs, with the same load flags, is measured beside them as the reference.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/Layer.h"
#include "file/GameFile.h"
#include "text/FreeTypeFace.h"
#include "text/FreeTypeFont.h"
#include "text/GlyphCache.h"
#include "text/TextRenderer.h"

namespace sorbeth {
namespace {

const char* const kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr int kCharacters = 400;
constexpr int kSize = 24;

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

// 400 ideographs from U+4E00 on that the face has, every third one so that they are spread over
// the block.
struct CPage {
  std::shared_ptr<const std::string> fontBytes;
  std::vector<char32_t> codes;
  std::string text;

  CPage() {
    std::string bytes;
    if (ReadGameFile(kGothic, bytes)) return;
    fontBytes = std::make_shared<const std::string>(std::move(bytes));
    auto face = CFreeTypeFace::FromMemory(fontBytes);
    for (char32_t cp = 0x4E00; codes.size() < kCharacters && cp < 0x9FFF; cp += 3) {
      if (!face->HasGlyph(cp)) continue;
      codes.push_back(cp);
      AppendUtf8(text, cp);
    }
  }
  static const CPage& Get() {
    static const CPage page;
    return page;
  }
};

struct CText {
  std::shared_ptr<CFreeTypeFont> backEnd = std::make_shared<CFreeTypeFont>();
  std::shared_ptr<CFontRenderer> font;
  std::shared_ptr<ILayerFactory> layers = std::make_shared<CLayerFactory>(nullptr, nullptr);

  CText() {
    backEnd->SelectBytes(kGothic, CPage::Get().fontBytes, kSize);
    font = std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>>{backEnd},
                                           std::make_shared<CSurfaceFactory>());
    font->SetEncoding(kUtf8);
  }
  std::shared_ptr<CTextRenderer> NewPage() const {
    auto text = std::make_shared<CTextRenderer>(font, layers);
    text->SetEncoding(kUtf8);
    CTextProperty p;
    p.face = kGothic;
    p.size = kSize;
    p.width = 40 * kSize;  // 40 characters a line
    p.height = 12 * 32;    // 10 lines of 32 pixels and room to spare
    text->SetProperty(p);
    return text;
  }
  void PrintPage(CTextRenderer& text, benchmark::State& state) const {
    if (text.Print(CPage::Get().text) != kCharacters) state.SkipWithError("the page did not fit");
    text.Layout();
  }
};

bool Ready(benchmark::State& state) {
  if (CPage::Get().codes.size() == kCharacters) return true;
  state.SkipWithError("IPA Gothic is not installed");
  return false;
}

void BM_RawFreeTypeRasterisation(benchmark::State& state) {
  if (!Ready(state)) return;
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  const std::string& bytes = *CPage::Get().fontBytes;
  FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                     static_cast<FT_Long>(bytes.size()), 0, &face);
  FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, kSize << 6, 0, 0};
  FT_Request_Size(face, &request);
  for (auto _ : state) {
    for (char32_t cp : CPage::Get().codes) {
      FT_Load_Glyph(face, FT_Get_Char_Index(face, cp), FT_LOAD_RENDER);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_RawFreeTypeRasterisation)->Unit(benchmark::kMillisecond);

// Prints a fresh page in every iteration; making and dropping the page is not timed. With
// `firstTime` the glyph cache is emptied before each page, otherwise it is filled once before.
void PrintPages(benchmark::State& state, bool firstTime) {
  if (!Ready(state)) return;
  CText text;
  CGlyphCache::Instance().Clear();
  if (!firstTime) text.PrintPage(*text.NewPage(), state);
  for (auto _ : state) {
    state.PauseTiming();
    if (firstTime) CGlyphCache::Instance().Clear();
    std::shared_ptr<CTextRenderer> page = text.NewPage();
    state.ResumeTiming();
    text.PrintPage(*page, state);
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_FirstPage(benchmark::State& state) {
  PrintPages(state, true);
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond);

void BM_CachedPage(benchmark::State& state) {
  PrintPages(state, false);
}
BENCHMARK(BM_CachedPage)->Unit(benchmark::kMillisecond);

void BM_LayoutOfCachedPage(benchmark::State& state) {
  if (!Ready(state)) return;
  CText text;
  std::shared_ptr<CTextRenderer> page = text.NewPage();
  text.PrintPage(*page, state);
  for (auto _ : state) page->Layout();
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_LayoutOfCachedPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorbeth
