// An OpenGL context on the game window's client area, as the hardware renderer needs it: made
// current, its entry points looked up by name, its frames shown with vertical sync. The window's
// backend makes it (IWindow::CreateGlContext); sdl/ realises it on SDL2.
//
// Ownership: the renderer owns its context. A context must not outlive the window it was made on;
// when the window goes first, the context becomes inert (MakeCurrent fails, the rest does
// nothing), so that late releases of GL objects cannot reach a destroyed window.
#pragma once

#include <memory>
#include <string>

#include "platform/WindowTypes.h"

namespace sorbeth {

// The kinds of context the renderer asks for, most capable first.
enum class GlProfile {
  kCore33,  // desktop OpenGL 3.3 core profile (or a later version compatible with it)
  kEs20,    // OpenGL ES 2.0 (or a later ES version, which runs ES 2.0 programs)
};

struct GlContextRequest {
  GlProfile profile = GlProfile::kCore33;
  // Ask for a robust context that reports a reset of the device (graphics reset status) instead of
  // failing silently; a driver that cannot make one gets a second try without it.
  bool robust = true;
};

class IGlContext {
 public:
  virtual ~IGlContext() = default;

  virtual GlProfile Profile() const = 0;
  // Whether the context was made with reset notification (see GlContextRequest::robust).
  virtual bool IsRobust() const = 0;
  // Makes the context current on this thread; true on failure.
  virtual bool MakeCurrent() = 0;
  // The address of an entry point of the current context (core or extension); null when absent.
  virtual void* GetProcAddress(const char* name) = 0;
  // Shows the default framebuffer's back buffer.
  virtual void SwapBuffers() = 0;
  // 1: wait for the display's vertical retrace at each SwapBuffers; 0: do not. True when the
  // driver refuses.
  virtual bool SetSwapInterval(int interval) = 0;
  // The size of the default framebuffer in pixels (the client area; larger on a high-density
  // display).
  virtual PixelSize DrawableSize() const = 0;
};

}  // namespace sorbeth
