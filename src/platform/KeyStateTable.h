// The asynchronous key state of the desktop, indexed by Windows virtual-key codes (1 left button,
// 2 right, 4 middle, 8 Backspace, 13 Return, 16 Shift, 17 Control, 18 Alt, 27 Escape, 32 Space,
// 37-40 arrows, 48-57 digits, 65-90 letters, 112-123 F1-F12, ...).
//
// Several physical keys can share a code (both Shift keys are 16), so the table counts the
// physical keys holding each code: the code is down while any of them is. A backend calls Press
// and Release once per physical transition (never for auto-repeat).
#pragma once

#include <array>
#include <cstdint>

namespace sorbeth {

class CKeyStateTable {
 public:
  static constexpr int kKeyCount = 256;

  void Press(int key);
  void Release(int key);
  bool IsDown(int key) const;
  // Physical presses of the key so far (wrapping); counted even when the release follows at once.
  uint32_t PressCount(int key) const;
  // Releases everything (the window lost the focus and will not hear the releases).
  void Clear() { holders_.fill(0); }

 private:
  std::array<uint8_t, kKeyCount> holders_{};
  std::array<uint32_t, kKeyCount> presses_{};
};

}  // namespace sorbeth
