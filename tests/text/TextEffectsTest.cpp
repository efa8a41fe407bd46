// Appearance and disappearance effects: the delay ordinals of characters, ruby and blocks, the
// tweens the records become, continuation, and the page that fades while the next one fills.
#include <gtest/gtest.h>

#include <algorithm>

#include "TextTestSupport.h"
#include "anim/TweenRegistry.h"

namespace sorbeth::test {
namespace {

CTextTweenInfo Record(int param, bool entire, int diff, int msec, int delay, bool appearing) {
  CTextTweenInfo r;
  r.param = param;
  r.entire = entire;
  r.diff = diff;
  r.msec = msec;
  r.delay = delay;
  r.appearing = appearing;
  r.type = appearing ? kTextTweenIn : kTextTweenOut;
  return r;
}

std::vector<int> Alphas(const CTextRenderer& text) {
  std::vector<int> alphas;
  for (const auto& line : text.GetLines())
    for (const auto& block : line->GetBlocks())
      for (const auto& c : block->GetBase()) alphas.push_back(c->GetAlpha());
  return alphas;
}

class TextEffects : public ::testing::Test {
 protected:
  ~TextEffects() override { ReleaseTweens(); }
  CBoxText t;
};

TEST_F(TextEffects, OrdinalsCountBaseCharactersAndSpreadRubyOverItsBase) {
  t.text->PrintUnit("あい", "abcd");
  t.Print("う");
  t.text->NewLine();
  t.Print("え");
  const CTextRenderer::CEffectOrder all = t.text->BuildEffectOrder(0);
  EXPECT_EQ(all.base, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(all.ruby, (std::vector<double>{0, 0.5, 1, 1.5}));
  EXPECT_EQ(all.blocks, (std::vector<int>{0, 2, 3}));
  // From the ordinal of "う" on (the ruby took ordinals 2 to 5): counted afresh.
  const CTextRenderer::CEffectOrder later = t.text->BuildEffectOrder(6);
  EXPECT_EQ(later.base, (std::vector<int>{0, 1}));
  EXPECT_EQ(later.blocks, (std::vector<int>{0, 1}));
}

TEST_F(TextEffects, CharactersAppearOneDelayApartAndContinuationTakesOnlyNewText) {
  t.Print("あいう");
  const CTextRenderer::EffectList fadeIn = {Record(kTweenAlpha, false, 255, 100, 50, true)};
  t.text->StartInEffects(fadeIn, true);
  // The start values are there at once, before the first frame of the tweens.
  EXPECT_EQ(Alphas(*t.text), (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(t.text->InEffectsDone());
  UpdateTweens(1000);
  UpdateTweens(1050);
  EXPECT_EQ(Alphas(*t.text), (std::vector<int>{127, 0, 0}));
  UpdateTweens(1150);
  EXPECT_EQ(Alphas(*t.text), (std::vector<int>{255, 255, 127}));
  UpdateTweens(1200);
  EXPECT_TRUE(t.text->InEffectsDone());

  t.Print("え");
  t.text->StartInEffects(fadeIn, true);
  EXPECT_EQ(Alphas(*t.text), (std::vector<int>{255, 255, 255, 0}));
  // A click completes the text at once.
  t.text->StopInEffects();
  EXPECT_EQ(Alphas(*t.text), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_TRUE(t.text->InEffectsDone());
}

TEST_F(TextEffects, WholeTextRecordsMoveBlocksByTheirBlockOrdinal) {
  t.text->PrintUnit("あい", "");
  t.Print("う");
  t.text->StartInEffects({Record(kTweenTop, true, -8, 100, 10, true)}, false);
  const auto& blocks = t.text->GetLines()[0]->GetBlocks();
  EXPECT_EQ(blocks[0]->GetTop(), 8);
  UpdateTweens(2000);
  UpdateTweens(2020);  // block 0 starts at once, block 1 (two characters later) at 2020
  EXPECT_EQ(blocks[0]->GetTop(), 6);  // 8 - 8 * 20 / 100, truncated
  EXPECT_EQ(blocks[1]->GetTop(), 8);
  UpdateTweens(2200);
  EXPECT_EQ(blocks[0]->GetTop(), 0);
  EXPECT_EQ(blocks[1]->GetTop(), 0);
}

TEST_F(TextEffects, RandomOrderUsesEveryOrdinalOnce) {
  t.Print("あいうえおかきく");
  t.text->SetRandomSeed(7);
  CTextTweenInfo record = Record(kTweenAlpha, false, 255, 0, 1, true);
  record.randomDelay = true;
  t.text->StartInEffects({record}, false);
  // The delays are 0 to 7 ms in some order, and a fade without duration ends as soon as its delay
  // has passed: k ms on, exactly k + 1 characters are shown.
  UpdateTweens(3000);
  for (int k = 0; k < 8; ++k) {
    UpdateTweens(3000 + k);
    const std::vector<int> alphas = Alphas(*t.text);
    EXPECT_EQ(std::count(alphas.begin(), alphas.end(), 255), k + 1);
  }
  EXPECT_TRUE(t.text->InEffectsDone());
  // A record without a property makes no tween.
  t.Print("け");
  t.text->StartInEffects({Record(kTweenPropertyNone, false, 0, 500, 100, true)}, true);
  EXPECT_TRUE(t.text->InEffectsDone());
}

TEST_F(TextEffects, ClearPageFadesTheOldPageWhileTheNewOneFills) {
  t.Print("あい");
  t.text->ClearPage({Record(kTweenAlpha, false, -255, 100, 0, false)});
  ASSERT_EQ(t.text->GetFadingLines().size(), 1u);
  EXPECT_EQ(t.text->GetCharCount(), 0);
  EXPECT_EQ(t.text->GetLines().size(), 1u);
  EXPECT_TRUE(t.text->GetLines()[0]->IsEmpty());
  EXPECT_FALSE(t.text->OutEffectsDone());
  const auto fading = t.text->GetFadingLines()[0]->GetBlocks()[0]->GetBase()[0];
  UpdateTweens(4000);
  UpdateTweens(4050);
  EXPECT_EQ(fading->GetAlpha(), 127);
  UpdateTweens(4100);
  EXPECT_EQ(fading->GetAlpha(), 0);
  EXPECT_TRUE(t.text->OutEffectsDone());
  // An empty page is not cleared; the next real clear drops the faded page.
  t.text->ClearPage();
  EXPECT_EQ(t.text->GetFadingLines().size(), 1u);
  t.Print("う");
  t.text->ClearPage();
  EXPECT_TRUE(t.text->GetFadingLines().empty());
}

}  // namespace
}  // namespace sorbeth::test
