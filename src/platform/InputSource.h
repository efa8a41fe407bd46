// What the input sampler reads from the desktop: the state of every key and button, the pointer,
// whether the game window has the focus. The main window's backend implements it.
#pragma once

#include <cstdint>

#include "platform/WindowTypes.h"

namespace sorbeth {

class IInputSource {
 public:
  virtual ~IInputSource() = default;

  // Whether the key or button with this Windows virtual-key code (0 to 255) is held right now.
  // Codes outside 0 to 255 read as up.
  virtual bool IsKeyDown(int key) const = 0;
  // How many times the key or button has gone down since the source began (wrapping). A press and
  // release that both fall between two samples change the count while the key reads as up.
  virtual uint32_t PressCount(int key) const = 0;
  // Whether the game window has the keyboard focus.
  virtual bool IsForeground() const = 0;
  // Whether the desktop exchanges the primary and secondary mouse buttons. Backends whose desktop
  // already reports the primary button as button 1 answer false.
  virtual bool ButtonsSwapped() const = 0;
  // The pointer in client pixels; it may lie outside the client area.
  virtual PixelPoint CursorPosition() const = 0;
  // The current size of the client area.
  virtual PixelSize ClientSize() const = 0;
};

}  // namespace sorbeth
