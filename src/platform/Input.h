// The input sampler: turns the desktop's key and button state into per-frame key states, once per
// frame, and answers the engine's questions about keys, buttons, the wheel and the pointer.
//
// Key codes are Windows virtual-key codes (1 left button, 2 right button, 4 middle button, the
// keyboard codes) plus the wheel pseudo-keys 136 (up) and 137 (down). One sampler serves the
// process; the main window connects it to its window (SetSource) and disconnects it when it goes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/InputSource.h"
#include "platform/KeyCodes.h"
#include "platform/KeyStates.h"

namespace sorbeth {

class CInput : public IKeyStates {
 public:
  enum KeyState : uint8_t {
    kUp = 0,
    kPressed = 1,   // went down this frame
    kHeld = 2,      // down since an earlier frame
    kLongHeld = 3,  // down for longer than the long-press time
    kReleased = 4,  // went up this frame
  };
  static constexpr int kKeyCount = 256;
  static constexpr int kWheelUp = kKeyWheelUp;
  static constexpr int kWheelDown = kKeyWheelDown;
  static constexpr uint32_t kLongPressMilliseconds = 500;

  // The process-wide sampler, created on first use.
  static CInput& Instance();
  // Destroys the process-wide sampler (shutdown).
  static void Shutdown();

  CInput() = default;

  // The window whose keys, pointer and focus are read; null disconnects (every query then answers
  // false). The source must outlive its connection.
  void SetSource(const IInputSource* source);
  const IInputSource* Source() const { return source_; }

  // Once per frame, with the frame's time in milliseconds.
  void Sample(uint32_t now);

  // Key queries; false unless the window has the focus, and for buttons 1 and 2 unless the
  // pointer is inside the client area. A positive answer about a wheel pseudo-key consumes the
  // wheel step, so the next query of that key in the frame answers false.
  bool IsTriggered(int key) override;    // state 1
  bool IsDown(int key) override;         // states 1, 2, 3
  bool IsTriggeredOrRepeating(int key);  // states 1, 3
  bool IsReleased(int key);              // state 4
  KeyState State(int key) const;         // the raw state, without any of the rules above

  // A wheel step seen by the window: presses pseudo-key 136 (up) or 137 (down) until a query
  // consumes it.
  void PressWheel(bool up);

  // The pointer, read once per frame on the first query: in client pixels, and in logical screen
  // pixels through the layout's scale and offsets.
  PixelPoint Pointer();
  PixelPoint LogicalPointer();
  void SetPointerScale(float scale) { pointerScale_ = scale; }
  void SetPointerOffset(float x, float y) {
    offsetX_ = x;
    offsetY_ = y;
  }

 private:
  bool Query(int key, bool (*accept)(KeyState));
  void SamplePointer();

  const IInputSource* source_ = nullptr;
  std::array<KeyState, kKeyCount> states_{};
  std::array<uint32_t, kKeyCount> pressTimes_{};
  // The source's press counts at the last sample: a count that moved is a press, even when the
  // key is already up again (a touchpad's tap lasts a few milliseconds).
  std::array<uint32_t, kKeyCount> pressCounts_{};
  PixelPoint pointer_;
  PixelPoint logicalPointer_;
  float pointerScale_ = 1.0f;
  float offsetX_ = 0.0f;
  float offsetY_ = 0.0f;
  bool pointerSampled_ = false;

  static std::unique_ptr<CInput> instance_;
};

}  // namespace sorbeth
