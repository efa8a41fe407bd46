// The game window as the platform provides it: one top-level window with a client area that shows
// the engine's frames, an event queue, the key-state table, message boxes and the desktop services
// the engine uses (browser, text input). Backends: sdl/ (a real window) and headless/ (none).
//
// Ownership: the application's main window owns its IWindow. An IWindow may be used before Create
// and after Destroy for the services that need no window (message boxes, the browser).
#pragma once

#include <memory>
#include <string>

#include "platform/GlContext.h"
#include "platform/InputSource.h"
#include "platform/TextInput.h"
#include "platform/WindowEvent.h"
#include "platform/WindowTypes.h"

namespace sorbeth {

// Placement of a window: position of its outer top-left corner on the desktop, client size and
// style (WindowStyle bits).
struct WindowPlacement {
  int x = 0;
  int y = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  unsigned style = 0;
};

class IWindow : public IInputSource, public ITextInputWindow {
 public:
  // The size of the desktop (the screen the window opens on).
  virtual PixelSize DesktopSize() const = 0;
  // Window size minus client size for a style: the frame and caption the desktop adds. A backend
  // that cannot know it before the window exists answers with its best estimate (0 when unknown).
  virtual PixelSize FrameSize(unsigned style) const = 0;

  // Creates and shows the window with an empty client area. Destroys an earlier window of this
  // object first. Returns true on failure (no display, the desktop refused).
  virtual bool Create(const WindowPlacement& placement, const std::string& titleUtf8) = 0;
  // Closes the window; events already queued are dropped. Harmless when there is no window.
  virtual void Destroy() = 0;
  virtual bool IsCreated() const = 0;

  // Moves, resizes and restyles the window (not full screen: that is SetFullScreen).
  virtual void SetPlacement(const WindowPlacement& placement) = 0;
  // Resizes the client area where the window stands.
  virtual void SetClientSize(int width, int height) = 0;
  virtual void SetTitle(const std::string& titleUtf8) = 0;
  // Full screen covers the whole desktop without frame; leaving it restores the window as it was
  // before. A kResize event reports the new client size.
  virtual void SetFullScreen(bool fullScreen) = 0;
  virtual bool IsFullScreen() const = 0;
  // Maximises the window as the maximise box does (a kResize event of kind kMaximized follows).
  virtual void Maximize() = 0;

  // Shows a frame in the client area: scaled to fit the client area with its aspect kept, the
  // rest black. The frame is copied or drawn before the call returns.
  virtual void Present(const FrameView& frame) = 0;

  // Asks that the next Create makes a window whose client area can hold an OpenGL context. A
  // window made without it shows frames through Present only.
  virtual void SetGlCapable(bool capable) { (void)capable; }
  // An OpenGL context on the client area, current on return. Null, with the reason in `error`, when
  // the window cannot have one (none created, not made GL-capable, already holding a context or
  // showing frames through Present, or the driver refuses the request). While the context lives,
  // the renderer that owns it shows the frames and Present is not used.
  virtual std::unique_ptr<IGlContext> CreateGlContext(const GlContextRequest& request,
                                                      std::string& error) {
    (void)request;
    error = "this window has no OpenGL";
    return nullptr;
  }

  // Takes the next event from the queue; false when the queue is empty. Taking an event also
  // applies it to the key-state table (IsKeyDown), as the desktop does when it delivers it.
  virtual bool PollEvent(WindowEvent& event) = 0;
  // Whether the player (or the desktop) has asked the window to close, without taking any event
  // off the queue. The engine asks it from inside a frame that runs too long.
  virtual bool IsCloseRequested() = 0;
  // Called by the message loop after each frame (update and, unless dropped, draw).
  virtual void EndFrame() = 0;

  // A modal message box with UTF-8 text; blocks until it is answered. Without a display the text
  // goes to standard error and the answer is kOk or kNo. Works without a created window.
  virtual MessageBoxAnswer ShowMessageBox(const std::string& textUtf8,
                                          const std::string& captionUtf8, MessageBoxButtons buttons,
                                          MessageBoxIcon icon) = 0;
  // Opens a web address or document with the desktop's default program; the result is not known.
  virtual void OpenAddress(const std::string& address) = 0;

  // Text input and the clipboard: platform/TextInput.h.
};

}  // namespace sorbeth
