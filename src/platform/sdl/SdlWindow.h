// The real game window: an SDL2 window whose client area shows the engine's frames through a
// streaming texture, or holds the OpenGL context of the hardware renderer (sdl/SdlGlContext.h).
// Keys are mapped from scancodes (sdl/ScancodeMap.h).
#pragma once

#include <memory>

#include "platform/Window.h"

namespace sorbeth {

// A window object for the desktop; nothing is opened until Create (or a message box) needs it.
std::unique_ptr<IWindow> CreateSdlWindow();

}  // namespace sorbeth
