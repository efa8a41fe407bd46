/*
 * Moves the registered tweens to the frame's time, during the kTweens slot only.
 */
#include "tags/anim/TweenModule.h"

#include "anim/TweenRegistry.h"

namespace sorbeth {

void CTweenModule::Update(FrameSlot slot, uint32_t now) {
  if (slot == FrameSlot::kTweens) UpdateTweens(now);
}

}  // namespace sorbeth
