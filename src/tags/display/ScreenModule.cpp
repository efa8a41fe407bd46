/*
 * Routes the engine's calls into the screen context: tag registration hands it to the layer, tween
 * and transition registrars, and each update or draw slot maps to one context call. Frame order
 * comes from the engine, which calls the slots in turn.
 */
#include "tags/display/ScreenModule.h"

#include "tags/display/AnimationTags.h"
#include "tags/display/LayerTags.h"

namespace sorbeth {

void CScreenModule::RegisterTags(CSorbeth& engine) {
  RegisterLayerTags(engine, *screen_);
  RegisterTweenTags(engine, *screen_, textEffects_);
  RegisterTransitionTags(engine, *screen_);
}

void CScreenModule::Update(FrameSlot slot, uint32_t now) {
  // The tree advances only in its own slot; other update slots leave it alone.
  if (slot == FrameSlot::kLayerTree) screen_->Update(now);
}

void CScreenModule::Draw(DrawSlot slot) {
  switch (slot) {
    case DrawSlot::kBegin:
      screen_->BeginFrame();
      break;
    case DrawSlot::kLayerTree:
      screen_->DrawLayerTree();
      break;
    case DrawSlot::kTransitionOverlay:
      screen_->DrawTransitionOverlay();
      break;
    case DrawSlot::kSideLayers:
      screen_->DrawSideLayers();
      break;
    case DrawSlot::kEnd:
      screen_->EndFrame();
      break;
    // Any other draw slot draws nothing here.
    default:
      break;
  }
}

}  // namespace sorbeth
