// The display as an engine module: it owns the screen context (renderer, layer tree, transition
// overlay, layout), registers the layer, pointer-event, screenshot, tween and transition tags,
// updates the layer tree in its frame slot and draws the tree, the overlay and the side layers in
// theirs. It also keeps the `scetween` effect sets, which the message layers play.
#pragma once

#include <memory>

#include "anim/TextEffectSets.h"
#include "display/ScreenContext.h"
#include "engine/EngineModule.h"
#include "engine/EngineQueries.h"

namespace sorbeth {

class CScreenModule : public IEngineModule, public IScreen {
 public:
  // `screen` has been initialised (CScreenContext::Init).
  explicit CScreenModule(std::unique_ptr<CScreenContext> screen) : screen_(std::move(screen)) {}

  CScreenContext& Context() { return *screen_; }
  CTextEffectSets& TextEffects() { return textEffects_; }

  void RegisterTags(CSorbeth& engine) override;
  void Boot() override { screen_->ResetLayers(); }
  void Update(FrameSlot slot, uint32_t now) override;
  void Draw(DrawSlot slot) override;

  void SetDraggableAll(bool draggable) override { screen_->SetDraggableAll(draggable); }
  void FadeLayer(const std::string& id, bool fadeIn, int milliseconds) override {
    screen_->FadeLayer(id, fadeIn, milliseconds);
  }
  void ShowLayer(const std::string& id, bool visible) override { screen_->ShowLayer(id, visible); }
  void Flip() override { screen_->Flip(); }
  void SetTopLayerAlpha(int alpha) override { screen_->SetTopLayerAlpha(alpha); }

 private:
  std::unique_ptr<CScreenContext> screen_;
  CTextEffectSets textEffects_;
};

}  // namespace sorbeth
