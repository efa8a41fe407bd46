// The key states of the current frame, as the engine asks for them. Key codes are those of
// platform/KeyCodes.h; a wheel pseudo-key is consumed by the first query that sees it.
#pragma once

namespace sorbeth {

class IKeyStates {
 public:
  virtual ~IKeyStates() = default;
  // The key went down in this frame.
  virtual bool IsTriggered(int key) = 0;
  // The key is held (it went down in this frame or earlier).
  virtual bool IsDown(int key) = 0;
};

}  // namespace sorbeth
