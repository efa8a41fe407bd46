// Glyph images: the composition of text, shadow, outline and bars (checked against the formulas
// worked out here pixel by pixel), the shelves of the texture pages, and the glyph cache.
#include <gtest/gtest.h>

#include <array>

#include "TextTestSupport.h"
#include "support/TestSupport.h"
#include "text/GlyphAtlas.h"

namespace sorbeth::test {
namespace {

// A 3 x 2 glyph at (1, 1) in a cell 5 wide and 4 high; the underline is row 3, the strikeout
// row 1, one pixel each.
class CPatternFont : public CFont {
 public:
  // The 3 × 2 coverage values are stored row by row. They include 0, 255 and partial values, so
  // each blend rule meets its zero, full and partial cases.
  static constexpr uint8_t kBits[6] = {0, 64, 255, 128, 200, 10};
  bool Select(const std::string&, int, int size, bool, bool) override {
    // The size is only stored; the glyph stays the same at any size.
    size_ = static_cast<uint8_t>(size);
    SetBars(1, 1, 1, 3);
    // False means success throughout this font API.
    return false;
  }
  bool GetGlyph(uint16_t code, CGlyphBitmap& out) override {
    out = CGlyphBitmap();
    out.advance = 5;
    out.cellHeight = 4;
    // A space still returns success with an advance and a cell height, so the renderer makes a
    // cell for it with no ink in it.
    if (code == 32) return false;  // a space: no bitmap
    out.bits = kBits;
    out.left = 1;
    out.top = 1;
    out.width = 3;
    out.rows = 2;
    out.pitch = 3;
    return false;
  }
};

using Pixel = std::array<int, 4>;  // B, G, R, A

struct CCase {
  const char* title;
  bool shadow;
  bool outline;
  bool underline;
  bool strikeout;
  uint16_t code;
};

// The cell the composition rules give, worked out directly.
std::vector<Pixel> ExpectedCell(const CCase& c, uint32_t text, uint32_t shadow, uint32_t outline,
                                int& width, int& height) {
  // A shadow adds one pixel to the right and below, and an outline adds one on each side. With
  // both, the cell is 5 + 1 + 2 = 8 wide and 4 + 1 + 2 = 7 high.
  const int s = c.shadow ? 1 : 0, o = c.outline ? 1 : 0;
  width = 5 + s + 2 * o;
  height = 4 + s + 2 * o;
  std::vector<Pixel> cell(width * height, Pixel{0, 0, 0, 0});
  auto at = [&](int x, int y) -> Pixel& { return cell[y * width + x]; };
  auto channels = [](uint32_t rgb) {
    return std::array<int, 3>{int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)};
  };
  const bool ink = c.code != 32;
  std::vector<int> bars;
  if (c.underline) bars.push_back(3);
  if (c.strikeout) bars.push_back(1);
  const int L = 1, T = 1;
  auto g = [&](int x, int y) { return int(CPatternFont::kBits[y * 3 + x]); };
  if (c.shadow) {
    // Without an outline the shadow sits 1 pixel right and down of the pattern's position; with an
    // outline it sits 3.
    const int d = c.outline ? 3 : 1;
    const auto sc = channels(shadow);
    // Shadow colour is scaled by coverage / 256, and alpha is the coverage itself. For example,
    // blue 0x30 = 48 at coverage 255 gives 48 × 255 / 256 = 47.
    for (int y = 0; ink && y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        at(L + d + x, T + d + y) = {sc[0] * g(x, y) / 256, sc[1] * g(x, y) / 256,
                                    sc[2] * g(x, y) / 256, g(x, y)};
    // Shadow bars are opaque across the whole cell width at the shadow offset; a bar row that
    // would fall below the cell is dropped.
    for (int r : bars)
      if (r + d < height)
        for (int x = 0; x < width; ++x) at(x, r + d) = {sc[0], sc[1], sc[2], 255};
  }
  if (c.outline) {
    // m is the outline coverage: each pixel takes the largest coverage among its eight neighbours
    // in the glyph, but not its own.
    std::vector<int> m(width * height, 0);
    for (int y = 0; ink && y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        for (int dy = 0; dy < 3; ++dy)
          for (int dx = 0; dx < 3; ++dx)
            if (g(x, y) > 0 && !(dx == 1 && dy == 1)) {
              int& v = m[(T + y + dy) * width + L + x + dx];
              v = std::max(v, g(x, y));
            }
    // Each bar also fills the outline rows r and r + 2, one row above and one row below the bar
    // once it is shifted down by the outline's one pixel.
    for (int r : bars)
      for (int row : {r, r + 2})
        if (row < height)
          for (int x = 0; x < width; ++x) m[row * width + x] = 255;
    const auto oc = channels(outline);
    for (int i = 0; i < width * height; ++i) {
      Pixel& p = cell[i];
      const int k = m[i];
      for (int ch = 0; ch < 3; ++ch)
        p[ch] = c.shadow ? oc[ch] * k / 256 + p[ch] * (255 - k) / 256 : oc[ch] * k / 256;
      p[3] = c.shadow ? k + (255 - k) * p[3] / 256 : k;
    }
  }
  const int off = c.outline ? 1 : 0;
  const auto tc = channels(text);
  for (int y = 0; ink && y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      Pixel& p = at(L + off + x, T + off + y);
      const int gv = g(x, y);
      // Plain text keeps its full colour, and the coverage becomes the alpha.
      if (!c.shadow && !c.outline) {
        p = {tc[0], tc[1], tc[2], gv};
        continue;
      }
      // The text goes over what lies below it. For example, coverage 128 over alpha 255 gives a =
      // 128 + 127 × 255 / 256 = 254; the colours are then divided back by a / 255.
      const int a = gv + (255 - gv) * p[3] / 256;
      // With a = 0 the pixel stays transparent. With a = 255 it is exactly the text colour, so no
      // rounding from the division is left.
      if (a == 0) continue;
      if (a == 255) {
        p = {tc[0], tc[1], tc[2], 255};
        continue;
      }
      for (int ch = 0; ch < 3; ++ch)
        p[ch] = (tc[ch] * gv / 256 + p[ch] * (255 - gv) / 256) * 255 / a;
      p[3] = a;
    }
  }
  // Text bars are drawn last, opaque, and overwrite every layer in their rows.
  for (int r : bars)
    if (r + off < height)
      for (int x = 0; x < width; ++x) at(x, r + off) = {tc[0], tc[1], tc[2], 255};
  return cell;
}

// The case title names each parameter in gtest's output.
void PrintTo(const CCase& c, std::ostream* out) {
  *out << c.title;
}

class GlyphComposition : public ::testing::TestWithParam<CCase> {};

// The glyph cache is shared by every renderer, so images left over from another test would
// otherwise be reused here.
TEST_P(GlyphComposition, CellBytes) {
  const CCase& c = GetParam();
  CGlyphCache::Instance().Clear();
  CFontRenderer font({std::make_shared<CPatternFont>()}, std::make_shared<CSurfaceFactory>());
  // The size 4 equals the pattern's cell height.
  ASSERT_FALSE(font.SelectFont("pattern", 128, 4, false, false, c.underline, c.strikeout));
  font.SetShadow(c.shadow);
  font.SetOutline(c.outline);
  const uint32_t text = 0x336699, shadow = 0x102030, outline = 0xC0B0A0;
  const CClippedSurface glyph = font.RenderGlyph(c.code, text, shadow, outline);
  ASSERT_FALSE(glyph.IsEmpty());
  int width = 0, height = 0;
  const std::vector<Pixel> expected = ExpectedCell(c, text, shadow, outline, width, height);
  ASSERT_EQ(glyph.rect.GetWidth(), width);
  ASSERT_EQ(glyph.rect.GetHeight(), height);
  for (int y = 0; y < height; ++y) {
    // Each page pixel takes 4 bytes in B, G, R, A order, which matches Pixel.
    const uint8_t* row = glyph.page->GetLine(glyph.rect.GetY() + y) + glyph.rect.GetX() * 4;
    for (int x = 0; x < width; ++x) {
      const Pixel actual{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
      EXPECT_EQ(actual, expected[y * width + x]) << "pixel " << x << "," << y;
    }
  }
}

// Both space cases expect a non-empty cell: one holds nothing, the other only its underline.
INSTANTIATE_TEST_SUITE_P(
    Text, GlyphComposition,
    ::testing::Values(CCase{"plain", false, false, false, false, 'A'},
                      CCase{"shadow", true, false, false, false, 'A'},
                      CCase{"outline", false, true, false, false, 'A'},
                      CCase{"shadow and outline", true, true, false, false, 'A'},
                      CCase{"shadow outline and underline", true, true, true, false, 'A'},
                      CCase{"outline and strikeout", false, true, false, true, 'A'},
                      CCase{"a space draws nothing", true, true, false, false, 32},
                      CCase{"an underlined space draws its bar across the cell", false, false, true,
                            false, 32}),
    [](const auto& info) { return CaseName(info.param.title); });

// Pages are 512 pixels square. Pieces on a shelf are 1 pixel apart (500 + 1 = 501, and 501 + 11 =
// 512), and the next shelf starts 1 pixel below the tallest piece (20 + 1 = 21).
TEST(GlyphAtlas, ShelvesFillPagesLeftToRightWithOnePixelGaps) {
  CSurfaceFactory surfaces;
  CGlyphAtlas atlas;
  struct {
    int width, height;
    CRect expected;
    bool newPage;
  } steps[] = {
      {500, 10, CRect(0, 0, 500, 10), true},
      {11, 20, CRect(501, 0, 11, 20), false},   // ends exactly at the page's edge
      {1, 5, CRect(0, 21, 1, 5), false},        // a new shelf below the tallest of the last
      {600, 8, CRect(0, 0, 600, 8), true},      // wider than a page: a page of its own
      {30, 491, CRect(2, 21, 30, 491), false},  // reaches the page's bottom exactly
      {30, 492, CRect(0, 0, 30, 492), true},    // does not fit below: a new page
  };
  std::shared_ptr<ISurface> lastPage;
  for (const auto& step : steps) {
    const CClippedSurface area = atlas.Allocate(step.width, step.height, surfaces);
    ASSERT_FALSE(area.IsEmpty());
    EXPECT_EQ(area.rect, step.expected) << step.width << "x" << step.height;
    EXPECT_EQ(area.page != lastPage, step.newPage) << step.width << "x" << step.height;
    // The oversized page is not kept as lastPage, so the 30 × 491 piece is checked against the
    // shared page it goes back to, at x = 1 + 1 = 2.
    if (step.width <= CGlyphAtlas::kPageWidth) {
      EXPECT_EQ(area.page->GetWidth(), 512);
      lastPage = area.page;
    }
  }
  // A zero width gets no area.
  EXPECT_TRUE(atlas.Allocate(0, 5, surfaces).IsEmpty());
}

// White 'A' twice and red 'A' once leave two cached images, since the second white request reuses
// the first.
TEST(GlyphCache, OneImagePerFaceColourSizeStyleAndCharacter) {
  CGlyphCache::Instance().Clear();
  auto box = std::make_shared<CBoxFont>();
  CFontRenderer font({box}, std::make_shared<CSurfaceFactory>());
  // No face is selected yet, so there is nothing to draw.
  EXPECT_TRUE(font.RenderGlyph('A', 0xFFFFFF, 0, 0).IsEmpty());  // nothing selected yet
  ASSERT_FALSE(font.SelectFont("box", 128, 16, false, false, false, false));
  const CClippedSurface white = font.RenderGlyph('A', 0xFFFFFF, 0, 0);
  const CClippedSurface again = font.RenderGlyph('A', 0xFFFFFF, 0, 0);
  const CClippedSurface red = font.RenderGlyph('A', 0xFF0000, 0, 0);
  EXPECT_EQ(again.page, white.page);
  EXPECT_EQ(again.rect, white.rect);
  EXPECT_FALSE(red.rect == white.rect);
  EXPECT_EQ(CGlyphCache::Instance().Count(), 2u);
  // Another message layer with the same selection shares the images.
  CFontRenderer other({std::make_shared<CBoxFont>()}, std::make_shared<CSurfaceFactory>());
  other.SelectFont("box", 128, 16, false, false, false, false);
  EXPECT_EQ(other.RenderGlyph('A', 0xFFFFFF, 0, 0).rect, white.rect);
  // Sizes 16 to 23 share pages; 24 opens a page of the next class.
  font.SelectFont("box", 128, 23, false, false, false, false);
  EXPECT_EQ(font.RenderGlyph('A', 0xFFFFFF, 0, 0).page, white.page);
  font.SelectFont("box", 128, 24, false, false, false, false);
  EXPECT_NE(font.RenderGlyph('A', 0xFFFFFF, 0, 0).page, white.page);
  // A character the back end cannot draw has no image, and is not remembered as such.
  box->missing = {'B'};
  // B is drawn once missing is cleared, which shows the earlier miss was not cached.
  EXPECT_TRUE(font.RenderGlyph('B', 0xFFFFFF, 0, 0).IsEmpty());
  box->missing.clear();
  EXPECT_FALSE(font.RenderGlyph('B', 0xFFFFFF, 0, 0).IsEmpty());
}

// Only the first back end is ever taken, and a face neither back end accepts returns true from
// SelectFont.
TEST(FontRenderer, AFaceNoBackEndTakesLeavesThePreviousSelectionDrawing) {
  CGlyphCache::Instance().Clear();
  auto first = std::make_shared<CBoxFont>();
  auto second = std::make_shared<CBoxFont>();
  CFontRenderer font({first, second}, std::make_shared<CSurfaceFactory>());
  ASSERT_FALSE(font.SelectFont("box", 128, 16, true, false, false, false));
  EXPECT_EQ(font.GetCurrent(), first);
  EXPECT_TRUE(font.SelectFont("none", 128, 30, false, false, false, false));
  EXPECT_EQ(font.GetCurrent(), first);
  // The failed request did not resize the first back end.
  EXPECT_EQ(first->GetSize(), 16);
  // The request is kept, so the layout does not ask again for every character.
  EXPECT_EQ(font.GetFace(), "none");
  EXPECT_EQ(font.GetSize(), 30);
  EXPECT_FALSE(font.IsBold());
  // The glyph is still drawn with the first back end's size-16 selection.
  EXPECT_FALSE(font.RenderGlyph('A', 0xFFFFFF, 0, 0).IsEmpty());
}

}  // namespace
}  // namespace sorbeth::test
