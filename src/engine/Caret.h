// The execution cursor: where the interpreter is, what it waits for and what it runs next.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "base/Serializable.h"
#include "engine/EngineState.h"
#include "script/ScriptBlock.h"

namespace sorbeth {

class CCaret : public ISerializable {
 public:
  CCaret() = default;
  explicit CCaret(std::string file, uint32_t index = 0) : file(std::move(file)), index(index) {}

  // Setting the state keeps the old one as the previous state.
  void SetState(int newState) {
    previousState = state;
    state = newState;
  }
  bool HasWait() const { return waitUntil != 0 || waitForEffects || waitForEffectEnd; }

  // Keys: 1 state, 2 previous state, 3 file, 4 index, 5 wait-until time (read only), 6 inserted
  // commands, 7 input wait. A cursor saved during a timed or effect wait is written as running, so
  // that loading it resumes after the wait.
  void Serialize(CRecordStream& out) const override;
  void Deserialize(CRecordStream& in) override;

  std::string file;
  uint32_t index = 0;                 // the next command of `file`
  uint32_t waitUntil = 0;             // end of a timed wait or of the auto-mode delay; 0: none
  bool waitForEffects = false;        // until the message layers have shown their text
  bool waitForEffectEnd = false;      // until the message layers report their effects over
  std::deque<CScriptBlock> inserted;  // run before the next command of the file
  bool inputWait = false;             // the current wait can be ended by input
  int32_t state = Running;
  int32_t previousState = Running;
};

}  // namespace sorbeth
