// The events a window delivers to the application, one at a time, in the order they happened.
#pragma once

#include <string>

namespace sorbeth {

enum class WindowEventType {
  kClose,            // the player (or the desktop) asks the window to close
  kKeyDown,          // `key`, `repeat`, `alt`
  kKeyUp,            // `key`, `alt`
  kChar,             // a control character typed: `key` is 8 Backspace, 9 Tab, 13 Return, 27 Escape
  kMouseMove,        // `x`, `y`
  kMouseButtonDown,  // `key` (1 left, 2 right, 4 middle, 5 and 6 the side buttons), `x`, `y`
  kMouseButtonUp,    // as kMouseButtonDown
  kMouseWheel,       // `wheel`: +120 for one step away from the player, -120 towards; `x`, `y`
  kResize,           // `width`, `height` (the new client size), `sizeKind`
  kFocus,            // `focused`
  kTextInput,        // `text`: committed text (UTF-8), only while text input is started
  kTextEditing,      // `text`: the composition string (UTF-8); `cursor`, `length` select in it
  // Never produced by a backend: the application's window posts these to itself.
  kDestroy,  // the window is going away: last chance to save
  kQuit,     // ends the message loop
};

enum class ResizeKind { kRestored, kMaximized, kMinimized };

struct WindowEvent {
  WindowEventType type = WindowEventType::kClose;
  int key = 0;          // virtual-key code of key and button events, character of kChar
  bool repeat = false;  // key held down long enough to repeat
  bool alt = false;     // Alt was held: a "system" key (Alt+Enter, Alt+F4)
  int x = 0;            // pointer position in client pixels
  int y = 0;
  int wheel = 0;
  int width = 0;
  int height = 0;
  ResizeKind sizeKind = ResizeKind::kRestored;
  bool focused = false;
  std::string text;
  int cursor = 0;
  int length = 0;
};

// The control character a key down also types (as the desktop's key translation does): Backspace,
// Tab, Return and Escape; 0 for every other virtual-key code.
inline int ControlCharacterForKey(int key) {
  switch (key) {
    case 8:
    case 9:
    case 13:
    case 27:
      return key;
    default:
      return 0;
  }
}

}  // namespace sorbeth
