// Links in message text: which characters belong to a link, how the pointer lights them, and a
// click that runs the link once and disables every link until they are enabled again.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "anim/TweenRegistry.h"
#include "text/LinkableTextRenderer.h"

namespace sorbeth::test {
namespace {

using CLinkChar = CLinkableTextRenderer::CLinkableOneChar;

// A frame time later than any other test of the program sets.
constexpr unsigned kTime = 1u << 30;

struct CLinkText {
  CLinkText() {
    CGlyphCache::Instance().Clear();
    font = std::make_shared<CBoxFont>();
    auto surfaces = std::make_shared<CSurfaceFactory>();
    auto fontRenderer =
        std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>>{font}, surfaces);
    text = std::make_shared<CLinkableTextRenderer>(fontRenderer, NullLayerFactory(), surfaces);
    text->SetEncoding(kUtf8);
    CTextProperty p;
    p.face = p.rubyface = "box";
    p.size = 20;
    p.width = 50;  // five one-byte characters a line
    p.spacemiddle = 2;
    p.spacebottom = 3;
    text->SetProperty(p);
  }
  // Lays the page out and computes every character's world transform.
  void Update() { text->Update(CMatrix2D(), 255); }
  // The screen point in the middle of `c`.
  static std::pair<int, int> Middle(const COneChar& c) {
    float x = 0, y = 0;
    c.GetWorldMatrix().Apply(static_cast<float>(c.GetAdvance()) / 2, 10, x, y);
    return {static_cast<int>(x), static_cast<int>(y)};
  }
  std::shared_ptr<CBoxFont> font;
  std::shared_ptr<CLinkableTextRenderer> text;
};

TEST(LinkableText, ALinkTakesTheCharactersOfItsBlocksOnceEvenWhenTheyMoveDown) {
  CLinkText t;
  t.text->Print("ab");
  int runs = 0;
  t.text->BeginLink([&] { ++runs; });
  // "cdefg" does not fit after "ab": the word moves to the next line, carried once.
  t.text->Print("cdefg");
  t.text->PrintUnit("h", "xy");
  t.text->EndLink();
  t.text->Print("i");
  ASSERT_EQ(t.text->GetLinks().size(), 1u);
  const auto& chars = t.text->GetLinks()[0]->GetChars();
  ASSERT_EQ(chars.size(), 8u);  // c d e f g, h and its ruby x y
  EXPECT_EQ(chars.front()->GetOrdinal(), 2);
  EXPECT_TRUE(chars[6]->IsRuby());
  for (const auto& c : chars) {
    ASSERT_NE(c->GetHighlight(), nullptr);
    EXPECT_EQ(c->GetHighlight()->GetAlpha(), 0);
  }
  // The highlight covers the base row with its spaces below and above.
  EXPECT_EQ(chars[0]->GetHighlight()->GetTop(), -2);
  EXPECT_EQ(chars[0]->GetHighlight()->GetImage()->GetHeight(), 20 + 2 + 3);
  EXPECT_EQ(chars[0]->GetHighlight()->GetImage()->GetWidth(), 10);
  // Outside the link the characters are plain.
  for (const auto& line : t.text->GetLines()) {
    for (const auto& block : line->GetBlocks()) {
      for (const auto& c : block->GetBase()) {
        const bool inLink = c->GetOrdinal() >= 2 && c->GetOrdinal() <= 9;
        EXPECT_EQ(std::dynamic_pointer_cast<CLinkChar>(c) != nullptr, inLink) << c->GetOrdinal();
      }
    }
  }
  // A new page drops the links.
  t.text->ClearPage();
  EXPECT_TRUE(t.text->GetLinks().empty());
  EXPECT_FALSE(t.text->IsInLink());
}

TEST(LinkableText, PointingLightsTheLinkAndAClickRunsItOnceUntilLinksAreEnabled) {
  CLinkText t;
  int first = 0, second = 0;
  t.text->BeginLink([&] { ++first; });
  t.text->Print("ab");
  t.text->BeginLink([&] { ++second; });  // closes the first link
  t.text->Print("cd");
  t.text->EndLink();
  t.Update();
  const auto& links = t.text->GetLinks();
  ASSERT_EQ(links.size(), 2u);
  const auto [ax, ay] = CLinkText::Middle(*links[0]->GetChars()[0]);
  const auto [dx, dy] = CLinkText::Middle(*links[1]->GetChars()[1]);

  EXPECT_FALSE(t.text->UpdateLinks(ax, ay, false));
  EXPECT_TRUE(links[0]->IsHovered());
  EXPECT_FALSE(links[1]->IsHovered());
  // The glow runs on every character of the pointed link.
  UpdateTweens(kTime);
  UpdateTweens(kTime + 250);
  for (const auto& c : links[0]->GetChars()) EXPECT_GT(c->GetHighlight()->GetAlpha(), 0);
  EXPECT_EQ(links[1]->GetChars()[0]->GetHighlight()->GetAlpha(), 0);

  // Moving away puts the light out.
  t.text->UpdateLinks(-1, -1, false);
  EXPECT_FALSE(links[0]->IsHovered());
  EXPECT_EQ(links[0]->GetChars()[1]->GetHighlight()->GetAlpha(), 0);

  EXPECT_TRUE(t.text->UpdateLinks(dx, dy, true));
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);
  // Every link is disabled now.
  EXPECT_FALSE(t.text->UpdateLinks(dx, dy, true));
  EXPECT_FALSE(t.text->UpdateLinks(ax, ay, true));
  EXPECT_EQ(first + second, 1);
  t.text->EnableLinks();
  EXPECT_TRUE(t.text->UpdateLinks(ax, ay, true));
  EXPECT_EQ(first, 1);
}

}  // namespace
}  // namespace sorbeth::test
