// The input sampler as an engine module: it samples the keys, buttons, wheel and pointer once per
// frame, after the tweens, and answers the engine's key questions from that sample.
#pragma once

#include "engine/EngineModule.h"
#include "platform/Input.h"

namespace sorbeth {

class CInputModule : public IEngineModule, public IKeyStates {
 public:
  // `input` must outlive the module (the process-wide sampler does).
  explicit CInputModule(CInput& input) : input_(input) {}

  void Update(FrameSlot slot, uint32_t now) override {
    if (slot == FrameSlot::kInput) input_.Sample(now);
  }
  bool IsTriggered(int key) override { return input_.IsTriggered(key); }
  bool IsDown(int key) override { return input_.IsDown(key); }

 private:
  CInput& input_;
};

}  // namespace sorbeth
