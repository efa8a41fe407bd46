// Line breaking, alignment, ruby and vertical writing, with a font of fixed metrics: Japanese
// characters advance 20 pixels, Latin letters 10, so "あいう" fills a line 60 pixels wide.
#include <gtest/gtest.h>

#include <cmath>

#include "TextTestSupport.h"
#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {

struct CBreakCase {
  const char* title;
  int width;
  int height;
  bool hung;
  int align;
  const char* text;
  std::vector<std::string> lines;
  int result;       // of Print; -1 and -2 are the failures
  size_t failedAt;  // the byte of the unit that failed
};

void PrintTo(const CBreakCase& c, std::ostream* out) {
  *out << c.title;
}

class LineBreaking : public ::testing::TestWithParam<CBreakCase> {};

TEST_P(LineBreaking, Lines) {
  const CBreakCase& c = GetParam();
  CBoxText t;
  CTextProperty p = t.text->GetProperty();
  p.width = c.width;
  p.height = c.height;
  p.hung = c.hung;
  p.align = c.align;
  t.text->SetProperty(p);
  size_t failedAt = 12345;
  const int result = t.Print(c.text, &failedAt);
  EXPECT_EQ(result, c.result);
  if (result < 0) {
    EXPECT_EQ(failedAt, c.failedAt);
  }
  t.text->Layout();
  EXPECT_EQ(t.Lines(), c.lines);
}

// Lines are 28 pixels high (ruby row 8 + base 20), so a height of 56 holds two.
INSTANTIATE_TEST_SUITE_P(
    Text, LineBreaking,
    ::testing::Values(
        CBreakCase{"comma hangs after a full line",
                   60,
                   480,
                   true,
                   0,
                   "あいう、え",
                   {"あいう、", "え"},
                   5,
                   0},
        CBreakCase{"without hanging the last kana comes down with the comma",
                   60,
                   480,
                   false,
                   0,
                   "あいう、え",
                   {"あい", "う、え"},
                   5,
                   0},
        CBreakCase{"closing marks pull down as many blocks as they need",
                   60,
                   480,
                   false,
                   0,
                   "あい」」",
                   {"あ", "い」」"},
                   4,
                   0},
        CBreakCase{"a line of one word cannot give a block: the comma starts the line",
                   60,
                   480,
                   false,
                   0,
                   "abcdef、あ",
                   {"abcdef", "、あ"},
                   8,
                   0},
        CBreakCase{"a word too long for the rest of the line moves down whole",
                   60,
                   480,
                   true,
                   0,
                   "あいabcd",
                   {"あい", "abcd"},
                   6,
                   0},
        CBreakCase{"a word longer than the line is refused",
                   60,
                   480,
                   true,
                   0,
                   "あabcdefghい",
                   {"あ"},
                   -1,
                   3},
        CBreakCase{"an opening bracket at a line end goes down with the next character",
                   60,
                   480,
                   true,
                   0,
                   "あい「う」",
                   {"あい", "「う」"},
                   5,
                   0},
        CBreakCase{"a line of brackets keeps its first one",
                   60,
                   480,
                   true,
                   0,
                   "「「「あ",
                   {"「", "「「あ"},
                   4,
                   0},
        CBreakCase{"a bracket does not go down onto a page that has no room",
                   60,
                   28,
                   true,
                   0,
                   "あい「う",
                   {"あい「", ""},
                   -2,
                   9},
        CBreakCase{"an explicit new line is taken on a full page, the next character is not",
                   60,
                   56,
                   true,
                   0,
                   "あ\nい\nう",
                   {"あ", "い", ""},
                   -2,
                   8},
        CBreakCase{
            "equalize on one block is left alignment", 100, 480, true, 3, "abc", {"abc"}, 3, 0}),
    [](const auto& info) { return CaseName(info.param.title); });

TEST(TextLayout, AlignmentPlacesBlocks) {
  struct {
    int align;
    std::vector<int> xs;
  } cases[] = {{kAlignLeft, {0, 20, 40}},
               {kAlignCenter, {20, 40, 60}},
               {kAlignRight, {40, 60, 80}},
               {kAlignEqualize, {0, 40, 80}}};
  for (const auto& c : cases) {
    CBoxText t;
    CTextProperty p = t.text->GetProperty();
    p.width = 100;
    p.align = c.align;
    t.text->SetProperty(p);
    t.Print("あいう");
    t.text->Layout();
    std::vector<int> xs;
    for (const auto& block : t.text->GetLines()[0]->GetBlocks()) xs.push_back(block->GetLeft());
    EXPECT_EQ(xs, c.xs) << "align " << c.align;
  }
}

TEST(TextLayout, ExplicitNewLineSkipsLineBreakingRulesForTheNextBlockOnly) {
  CBoxText t;
  CTextProperty p = t.text->GetProperty();
  p.width = 60;
  t.text->SetProperty(p);
  // After the new line, "、" is an ordinary block and does not hang; the second one does.
  t.Print("あいう\n、えお、");
  t.text->Layout();
  EXPECT_EQ(t.Lines(), (std::vector<std::string>{"あいう", "、えお、"}));
  // A blank line keeps the line pitch.
  t.Print("\n\n");
  t.text->Layout();
  EXPECT_EQ(t.text->GetLines()[2]->GetHeight(), 28);
  EXPECT_EQ(t.text->GetCurrentBottom(), 3 * 28);
}

struct CPlaced {
  int x;
  int y;
  bool operator==(const CPlaced&) const = default;
};

std::vector<CPlaced> Placed(const std::vector<std::shared_ptr<COneChar>>& row) {
  std::vector<CPlaced> out;
  for (const auto& c : row) out.push_back({c->GetLeft(), c->GetTop()});
  return out;
}

TEST(TextLayout, RubySpreadsTheNarrowerRowOverTheWiderWithEqualGaps) {
  CBoxText t;
  CTextProperty p = t.text->GetProperty();
  p.spacetop = 2;
  p.spacemiddle = 3;
  t.text->SetProperty(p);
  // Ruby 60 wide over a base of 40: gaps of 20/3 around and between the base characters.
  ASSERT_EQ(t.text->PrintUnit("あい", "abcdef"), 8);
  // Base 60 wide under a ruby of 20: gaps of 40/3.
  ASSERT_EQ(t.text->PrintUnit("うえお", "gh"), 13);
  const auto& blocks = t.text->GetLines()[0]->GetBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  const int baseY = 8 + 2 + 3, rubyY = 2;
  EXPECT_EQ(blocks[0]->GetWidth(), 60);
  EXPECT_EQ(Placed(blocks[0]->GetBase()), (std::vector<CPlaced>{{6, baseY}, {33, baseY}}));
  EXPECT_EQ(Placed(blocks[0]->GetRuby()),
            (std::vector<CPlaced>{
                {0, rubyY}, {10, rubyY}, {20, rubyY}, {30, rubyY}, {40, rubyY}, {50, rubyY}}));
  EXPECT_EQ(blocks[1]->GetWidth(), 60);
  EXPECT_EQ(Placed(blocks[1]->GetBase()),
            (std::vector<CPlaced>{{0, baseY}, {20, baseY}, {40, baseY}}));
  EXPECT_EQ(Placed(blocks[1]->GetRuby()), (std::vector<CPlaced>{{13, rubyY}, {36, rubyY}}));
  // Every block reserves both rows: 2 + 8 + 3 + 20.
  EXPECT_EQ(blocks[0]->GetHeight(), 33);
  // The ruby was drawn at its own size and face.
  EXPECT_EQ(t.font->selected, (std::vector<std::string>{"box@20", "box@8", "box@20", "box@8"}));
}

// The world matrix of each base glyph, rounded, line by line.
struct CPlacedGlyph {
  int a, b, c, d, x, y;
  bool operator==(const CPlacedGlyph&) const = default;
};

void PrintTo(const CPlacedGlyph& g, std::ostream* out) {
  *out << "[" << g.a << " " << g.b << " " << g.c << " " << g.d << "] at (" << g.x << ", " << g.y
       << ")";
}

std::vector<CPlacedGlyph> PlacedGlyphs(const CTextRenderer& text) {
  std::vector<CPlacedGlyph> placed;
  for (const auto& line : text.GetLines()) {
    for (const auto& block : line->GetBlocks()) {
      const CMatrix2D& m = block->GetBase()[0]->GetWorldMatrix();
      placed.push_back({static_cast<int>(std::lround(m.a)), static_cast<int>(std::lround(m.b)),
                        static_cast<int>(std::lround(m.c)), static_cast<int>(std::lround(m.d)),
                        static_cast<int>(std::lround(m.tx)), static_cast<int>(std::lround(m.ty))});
    }
  }
  return placed;
}

TEST(TextLayout, VerticalColumnsStackLeftwardsFromTheTextAreaOrigin) {
  CBoxText t;
  CTextProperty p = t.text->GetProperty();
  p.left = 300;
  p.top = 20;
  p.width = 100;   // five kana to a line
  p.height = 200;  // room for seven lines
  p.vertical = true;
  t.text->SetProperty(p);
  ASSERT_EQ(t.Print("あいうえおかき"), 7);
  t.text->Update(CMatrix2D(), 255);
  // Laid out flat, line k sits at (left, top + 28k) and a character's base cell at
  // (left + x, top + 28k + 8) (the ruby row is above it), 20 x 20. Each line turns a quarter
  // clockwise about (left, top): the flat point (left + u, top + v) goes to (left - v, top + u).
  // So the cell of line k spans x from left - 28k - 28 to left - 28k - 8 and y from top + x down;
  // an upright kana turns back about the cell's centre, which keeps the cell.
  std::vector<CPlacedGlyph> expected;
  const int pitch = 28, baseRow = 8, cell = 20;
  const int perLine[] = {5, 2};
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < perLine[k]; ++i) {
      expected.push_back({1, 0, 0, 1, p.left - pitch * k - baseRow - cell, p.top + cell * i});
    }
  }
  EXPECT_EQ(PlacedGlyphs(*t.text), expected);
  // So the first column lies at x 272-292 and the second at 244-264, left of `left`.
  EXPECT_EQ(expected[0].x, 272);
  EXPECT_EQ(expected[5].x, 244);
}

TEST(TextLayout, VerticalLinesStandTheirCharactersUpright) {
  CBoxText t;
  CTextProperty p = t.text->GetProperty();
  p.left = 300;
  p.top = 10;
  p.width = 100;
  p.height = 56;  // two lines of 28 pixels
  p.vertical = true;
  t.text->SetProperty(p);
  t.Print("あ、a\nい");
  t.text->Update(CMatrix2D(), 255);
  // The first column ends at x = 300, the second lies left of it. A kana stands upright (its
  // 20x20 glyph from (272, 10)); the comma stands upright and moves to the upper right of its
  // cell; a Latin letter stays turned with the line (its top-left corner at (292, 50), its cell
  // reaching left and down from there).
  const std::vector<CPlacedGlyph> expected = {
      {1, 0, 0, 1, 272, 10}, {1, 0, 0, 1, 282, 20}, {0, -1, 1, 0, 292, 50}, {1, 0, 0, 1, 244, 10}};
  EXPECT_EQ(PlacedGlyphs(*t.text), expected);
}

TEST(TextLayout, VerticalFormsOfJapaneseText) {
  const std::pair<char32_t, VerticalForm> cases[] = {
      {U'あ', VerticalForm::kUpright},     {U'漢', VerticalForm::kUpright},
      {U'Ａ', VerticalForm::kUpright},     {U'※', VerticalForm::kUpright},
      {U'ー', VerticalForm::kTurned},      {U'「', VerticalForm::kTurned},
      {U'～', VerticalForm::kTurned},      {U'…', VerticalForm::kTurned},
      {U'A', VerticalForm::kTurned},       {U'ｱ', VerticalForm::kTurned},
      {U'、', VerticalForm::kUprightMark}, {U'。', VerticalForm::kUprightMark},
  };
  for (const auto& [cp, form] : cases) {
    EXPECT_EQ(GetVerticalForm(cp), form) << static_cast<uint32_t>(cp);
  }
}

TEST(TextLayout, WholeTextPivotFollowsTheLaidOutText) {
  struct {
    int align;
    int anchorX;
  } cases[] = {{kAlignLeft, 30}, {kAlignCenter, 50}, {kAlignRight, 70}};
  for (const auto& c : cases) {
    CBoxText t;
    CTextProperty p = t.text->GetProperty();
    p.width = 100;
    p.top = 5;
    p.align = c.align;
    p.entirerotate = 30;
    t.text->SetProperty(p);
    t.Print("あいう\nabcd");
    t.text->Layout();
    EXPECT_EQ(t.text->GetProperty().entireanchorx, c.anchorX);
    EXPECT_EQ(t.text->GetProperty().entireanchory, 28);
    // Every block turns about the same pivot, given relative to itself.
    const auto& second = t.text->GetLines()[1];
    const auto& block = second->GetBlocks()[0];
    EXPECT_EQ(block->GetRotate(), 30);
    EXPECT_EQ(second->GetLeft() + block->GetLeft() + block->GetAnchorX(), c.anchorX);
    EXPECT_EQ(second->GetTop() + block->GetTop() + block->GetAnchorY(), 5 + 28);
  }
}

TEST(TextLayout, ClickWaitIconFollowsTheLastCharacterOrStartsTheNextLine) {
  auto image = std::make_shared<CSurface>();
  image->Init(10, 10, ISurface::PIXEL_A8R8G8B8, 0);
  auto icon = std::make_shared<CLayer>(nullptr, nullptr);
  icon->SetImage(image);  // 10 wide
  for (bool hung : {false, true}) {
    CBoxText t;
    CTextProperty p = t.text->GetProperty();
    p.width = 60;
    p.hung = hung;
    t.text->SetProperty(p);
    t.text->SetIcon(icon);
    EXPECT_EQ(t.text->GetLines()[0]->GetIcon().object, icon);  // an empty line: at its origin
    t.Print("あい");
    t.text->SetIcon(icon);
    EXPECT_EQ(t.text->GetLines()[0]->GetIcon().object, nullptr);
    const CPlacedIcon& after = t.text->GetLines()[0]->GetBlocks()[1]->GetIcon();
    EXPECT_EQ(after.object, icon);
    EXPECT_EQ(after.x, 20);
    EXPECT_EQ(after.y, 0);
    // A full line: the icon hangs after it when punctuation may hang, else it begins the next
    // line under the first block.
    t.Print("う");
    t.text->SetIcon(icon);
    const auto& blocks = t.text->GetLines()[0]->GetBlocks();
    const CPlacedIcon& placed = hung ? blocks[2]->GetIcon() : blocks[0]->GetIcon();
    EXPECT_EQ(placed.object, icon) << hung;
    EXPECT_EQ(placed.x, hung ? 20 : 0);
    EXPECT_EQ(placed.y, hung ? 0 : 28);
    t.text->SetIcon(nullptr);
    for (const auto& block : blocks) EXPECT_FALSE(block->GetIcon().object);
  }
}

TEST(TextLayout, ShiftJisTextUsesTheShiftJisLineBreakingSets) {
  CBoxText t;
  t.text->SetEncoding(kShiftJis);
  EXPECT_TRUE(t.text->GetNoLineStart().count("\x81\x41"));  // 、
  EXPECT_TRUE(t.text->GetNoLineEnd().count("\x81\x75"));    // 「
  EXPECT_EQ(t.text->GetNoLineStart().size(), 26u);
  t.text->SetProhibit({"x"}, {});
  EXPECT_EQ(t.text->GetNoLineStart(), KinsokuSet{"x"});
  // A change of encoding brings the defaults of the new encoding back.
  t.text->SetEncoding(kUtf8);
  EXPECT_TRUE(t.text->GetNoLineStart().count("\u3001"));
  EXPECT_EQ(t.text->GetNoLineEnd().size(), 10u);
  t.text->SetEncoding(kEucJp);
  EXPECT_EQ(t.text->GetNoLineStart().size(), 10u);
  EXPECT_EQ(t.text->GetNoLineEnd().size(), 3u);
}

}  // namespace
}  // namespace sorbeth::test
