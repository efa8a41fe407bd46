// The appearance and disappearance effects of message text: each effect record becomes one tween
// per character (or per block, for whole-text records), started one ordinal after another.
#include <algorithm>
#include <cstdint>

#include "anim/Tween.h"
#include "anim/TweenRegistry.h"
#include "text/TextRenderer.h"

namespace sorbeth {
namespace {

int PropertyValue(const CDisplayObject& target, int property) {
  switch (property) {
    case kTweenLeft:
      return target.GetLeft();
    case kTweenTop:
      return target.GetTop();
    case kTweenAlpha:
      return target.GetAlpha();
    case kTweenXScale:
      return target.GetXScale();
    case kTweenYScale:
      return target.GetYScale();
    case kTweenRotate:
      return target.GetRotate();
  }
  return 0;
}

// One tween for `effect` on `target`. The record's change is the change the property goes
// through: an appearing effect arrives at the property's present value from value - change,
// a disappearing one leaves it for value + change. The start value is set at once, so a character
// waiting for its delay is already shown as the effect begins.
void StartTween(const CTextTweenInfo& effect, const std::shared_ptr<CDisplayObject>& target,
                int delay, CTweenBinding& tweens) {
  const int64_t value = PropertyValue(*target, effect.param);
  const int64_t other = effect.appearing ? value - effect.diff : value + effect.diff;
  const int from = TruncateTweenValue(static_cast<double>(effect.appearing ? other : value));
  const int to = TruncateTweenValue(static_cast<double>(effect.appearing ? value : other));
  std::function<void(int)> setter = MakePropertySetter(target, effect.param);
  // A record without a property moves nothing (and would end at once): no tween.
  if (!setter) return;
  setter(from);
  tweens.AddTween(RegisterTween(
      std::make_unique<TTween<int>>(std::move(setter), from, to, effect.msec, effect.ease, delay)));
}

}  // namespace

CTextRenderer::CEffectOrder CTextRenderer::BuildEffectOrder(int first) const {
  CEffectOrder order;
  int next = 0;
  for (const auto& line : lines_) {
    for (const auto& block : line->GetBlocks()) {
      if (block->GetFirstOrdinal() < first) continue;
      const size_t baseCount = block->GetBase().size();
      const size_t rubyCount = block->GetRuby().size();
      order.blocks.push_back(next);
      // The ruby appears over the time its base takes.
      const double step = rubyCount ? static_cast<double>(baseCount) / rubyCount : 0.0;
      for (size_t i = 0; i < rubyCount; ++i) order.ruby.push_back(next + step * i);
      for (size_t i = 0; i < baseCount; ++i) order.base.push_back(next++);
    }
  }
  return order;
}

void CTextRenderer::StartEffect(const CTweenInfo& effect, const CEffectOrder& order, int first,
                                const std::vector<std::shared_ptr<COneLine>>& lines,
                                CTweenBinding& tweens) {
  CEffectOrder used = order;
  if (effect.randomDelay) {
    std::shuffle(used.base.begin(), used.base.end(), random_);
    std::shuffle(used.ruby.begin(), used.ruby.end(), random_);
    std::shuffle(used.blocks.begin(), used.blocks.end(), random_);
  }
  size_t nextBase = 0, nextRuby = 0, nextBlock = 0;
  for (const auto& line : lines) {
    for (const auto& block : line->GetBlocks()) {
      if (block->GetFirstOrdinal() < first) continue;
      if (effect.entire) {
        StartTween(effect, block, effect.delay * used.blocks[nextBlock++], tweens);
        continue;
      }
      for (const auto& c : block->GetBase()) {
        const int ordinal = used.base[nextBase++];
        if (c->HasGlyph()) StartTween(effect, c, effect.delay * ordinal, tweens);
      }
      for (const auto& c : block->GetRuby()) {
        const double ordinal = used.ruby[nextRuby++];
        if (c->HasGlyph()) StartTween(effect, c, static_cast<int>(effect.delay * ordinal), tweens);
      }
    }
  }
}

void CTextRenderer::StartInEffects(const EffectList& effects, bool continuation) {
  if (!laidOut_) Layout();
  const int first = continuation ? animatedCount_ : 0;
  const CEffectOrder order = BuildEffectOrder(first);
  for (const CTweenInfo& effect : effects) StartEffect(effect, order, first, lines_, inEffects_);
  animatedCount_ = charCount_;
}

void CTextRenderer::FinishInEffects() {
  StopInEffects();
  laidOut_ = false;
}

void CTextRenderer::ClearPage(const EffectList& out) {
  if (charCount_ == 0 && lineIndex_ == 0) return;
  inEffects_.FinishTweens();
  outEffects_.FinishTweens();
  fadingLines_.clear();
  if (!out.empty()) {
    if (!laidOut_) Layout();
    const CEffectOrder order = BuildEffectOrder(0);
    for (const CTweenInfo& effect : out) StartEffect(effect, order, 0, lines_, outEffects_);
    fadingLines_ = std::move(lines_);
  }
  lines_.clear();
  laidOut_ = false;
  charCount_ = animatedCount_ = lineIndex_ = finishedHeight_ = 0;
  lines_.push_back(CreateLine());
}

}  // namespace sorbeth
