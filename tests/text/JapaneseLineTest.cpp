// A line of a real Japanese text laid out and drawn through the software renderer, checked
// against a picture made here from FreeType's own bitmaps of the same characters.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/BlendRules.h"
#include "graphics/SoftwareRenderer.h"
#include "support/ImageSupport.h"
#include "support/TestSupport.h"
#include "text/CharCode.h"
#include "text/FreeTypeFont.h"
#include "text/GlyphCache.h"
#include "text/Kinsoku.h"
#include "text/TextRenderer.h"

namespace sorbeth::test {
namespace {


// The first line of the story's text, without its ruby notes 《...》 and line end.
std::string StoryLine() {
  const std::string text =
      ReadFileBytes(SharedTestData() / "text/aozora/utf8/127_ruby_150_rashomon.txt");
  const size_t start = text.find("\u3000\u3042\u308b\u65e5");  // "　ある日"
  if (start == std::string::npos) return {};
  std::string line = text.substr(start, text.find("\r\n", start) - start);
  for (size_t open; (open = line.find("\u300a")) != std::string::npos;) {
    // The erase runs through the closing mark; + 3 is that mark's length in UTF-8.
    line.erase(open, line.find("\u300b", open) + 3 - open);
  }
  return line;
}

TEST(JapaneseLine, DrawnTextMatchesTheGlyphBitmaps) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  if (!std::filesystem::exists(kGothic)) GTEST_SKIP() << "IPA Gothic is not installed";
  const std::string line = StoryLine();
  ASSERT_EQ(line, "\u3000ある日の暮方の事である。一人の下人が、羅生門の下で雨やみを待っていた。");
  CGlyphCache::Instance().Clear();

  auto backEnd = std::make_shared<CFreeTypeFont>();
  auto font = std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>>{backEnd},
                                              std::make_shared<CSurfaceFactory>());
  auto renderer = std::make_shared<CSoftwareRenderer>();
  auto text =
      std::make_shared<CTextRenderer>(font, std::make_shared<CLayerFactory>(renderer, nullptr));
  text->SetEncoding(kUtf8);
  CTextProperty p;
  p.face = kGothic;
  p.left = 10;
  p.top = 4;
  p.width = 960;
  text->SetProperty(p);
  ASSERT_EQ(text->Print(line), 36);
  ASSERT_EQ(text->GetLineIndex(), 0);

  const int width = 980, height = 40;
  CSurface actual;
  actual.Init(width, height, ISurface::PIXEL_X8R8G8B8, 0);
  renderer->SetRenderTarget(&actual);
  text->Draw(CMatrix2D(), 255);

  // The same characters straight from FreeType, on the base row (below the 8-pixel ruby row).
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, kGothic, 0, &face), 0);
  // This requests a 24-pixel cell in 26.6 fixed point (24 << 6), the default text size.
  FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, 24 << 6, 0, 0};
  ASSERT_EQ(FT_Request_Size(face, &request), 0);
  // The ascender is converted from font units to pixels at the requested size, truncated.
  const int ascent = face->ascender * face->size->metrics.y_ppem / face->units_per_EM;
  CSurface expected;
  expected.Init(width, height, ISurface::PIXEL_X8R8G8B8, 0);
  int pen = p.left;
  for (const std::string& character : SplitCharacters(line, kUtf8)) {
    const char32_t code = static_cast<char32_t>(GetCharCode(character, kUtf8));
    ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER), 0);
    const FT_GlyphSlot g = face->glyph;
    // The glyph's top row is the text top, plus the 8-pixel ruby row, plus the ascent, minus the
    // glyph's height above the baseline.
    const int top = p.top + 8 + ascent - g->bitmap_top;
    for (unsigned y = 0; y < g->bitmap.rows; ++y) {
      for (unsigned x = 0; x < g->bitmap.width; ++x) {
        const int a = g->bitmap.buffer[y * g->bitmap.pitch + x];
        if (a == 0) continue;
        uint8_t* d = expected.GetLine(top + static_cast<int>(y)) + (pen + g->bitmap_left + x) * 4;
        // Each colour channel is white blended over black by the glyph's coverage.
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(blend::AlphaNormal(d[c], 255, a));
      }
    }
    // The advance is rounded from 26.6 to the nearest whole pixel.
    pen += static_cast<int>((g->advance.x + 32) >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  // CompareImages returns an empty string when the two images match.
  EXPECT_EQ(CompareImages(actual, expected, "japanese-line"), "");
}

}  // namespace
}  // namespace sorbeth::test
