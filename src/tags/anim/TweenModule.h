// The tweens as an engine module: every registered tween moves to the frame's time first thing
// in each frame, before the input is sampled. The registry itself is process-wide (it outlives
// the engine), so this module owns nothing.
#pragma once

#include "engine/EngineModule.h"

namespace sorbeth {

class CTweenModule : public IEngineModule {
 public:
  void Update(FrameSlot slot, uint32_t now) override;
};

}  // namespace sorbeth
