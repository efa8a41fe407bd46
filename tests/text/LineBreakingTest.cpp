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

TEST(TextLayout, VerticalLinesTurnAboutTheTextAreaOrigin) {
  CBoxText t;
  CTextProperty p = t.text->GetProperty();
  p.left = 300;
  p.top = 10;
  p.width = 60;
  p.vertical = true;
  t.text->SetProperty(p);
  t.Print("あいうえ");
  t.text->Update(CMatrix2D(), 255);
  // Characters run down from the origin; the second line stands left of the first. The base row
  // begins 8 pixels into the line (the ruby row), so its characters stand 8 pixels left of it.
  std::vector<CPlaced> origins;
  for (const auto& line : t.text->GetLines()) {
    for (const auto& block : line->GetBlocks()) {
      const CMatrix2D& m = block->GetBase()[0]->GetWorldMatrix();
      EXPECT_EQ(m.a, 0);
      EXPECT_EQ(m.b, -1);
      EXPECT_EQ(m.c, 1);
      EXPECT_EQ(m.d, 0);
      origins.push_back({static_cast<int>(std::lround(m.tx)), static_cast<int>(std::lround(m.ty))});
    }
  }
  EXPECT_EQ(origins, (std::vector<CPlaced>{{292, 10}, {292, 30}, {292, 50}, {264, 10}}));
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
