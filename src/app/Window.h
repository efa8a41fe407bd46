// A top-level window of the game on top of the platform's window: creation with a client size
// (centred on the desktop, refused when it does not fit), position, size and style, and the
// dispatch of its events. Events go to the window's own handler first, then to the registered
// hooks in registration order, then to the default processing; any of them may consume an event.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace sorbeth {

// A listener of a window's events (the text field, the input-method entry).
class IWindowMessageHook {
 public:
  virtual ~IWindowMessageHook() = default;
  // Returns true to pass the event on, false when it consumed it.
  virtual bool OnWindowMessage(const WindowEvent& event) = 0;
};

class CWindow {
 public:
  // A position of this value asks for the window to be centred on the desktop.
  static constexpr int kCentered = 0x7FFFFFFF;

  explicit CWindow(std::unique_ptr<IWindow> platform);
  virtual ~CWindow();
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  // Creates the window with the given client size (0 by 0: the whole desktop) and WindowStyle
  // bits. Fails (true) when the window with its frame is larger than the desktop or the
  // desktop refuses it. A window this object made before is destroyed first.
  virtual bool Create(int x, int y, int clientWidth, int clientHeight, const std::string& titleUtf8,
                      unsigned style);
  // Moves, resizes and restyles the window; the values become the stored ones.
  virtual void SetPlacement(int x, int y, int clientWidth, int clientHeight, unsigned style);
  virtual void Destroy();

  int X() const { return x_; }
  int Y() const { return y_; }
  // The client size asked for at creation (the one the aspect ratio comes from).
  int RequestedWidth() const { return requestedWidth_; }
  int RequestedHeight() const { return requestedHeight_; }
  float AspectRatio() const { return aspect_; }
  unsigned Style() const { return style_; }
  PixelSize DesktopSize() const { return desktop_; }
  // Window size minus client size for the style, as measured at creation.
  PixelSize FrameSize() const { return frame_; }
  // The client size now (it changes with resizing and full screen).
  PixelSize ClientSize() const { return platform_->ClientSize(); }
  IWindow& Platform() { return *platform_; }
  const IWindow& Platform() const { return *platform_; }

  // Messages posted to the window itself (kDestroy, kQuit) come before the platform's events.
  void PostMessage(WindowEventType type);
  bool TakeMessage(WindowEvent& event);
  void DispatchMessage(const WindowEvent& event);

  // Hooks must unregister before they are destroyed; a hook may unregister during dispatch.
  void AddMessageHook(IWindowMessageHook* hook);
  void RemoveMessageHook(IWindowMessageHook* hook);

 protected:
  // The window's own handling; returns true to pass the event on to the hooks.
  virtual bool HandleMessage(const WindowEvent& event);
  // What happens to an event nobody consumed: a close request destroys the window.
  virtual void DefaultProcessing(const WindowEvent& event);

  std::unique_ptr<IWindow> platform_;
  int x_ = 0;
  int y_ = 0;
  int requestedWidth_ = 0;
  int requestedHeight_ = 0;
  float aspect_ = 0.0f;
  unsigned style_ = 0;
  PixelSize desktop_;
  PixelSize frame_;

 private:
  std::deque<WindowEvent> posted_;
  std::vector<IWindowMessageHook*> hooks_;
};

}  // namespace sorbeth
