// The platform's window as the renderers see it: its client size, software frames shown in it,
// and OpenGL contexts on it.
#pragma once

#include <memory>
#include <string>

#include "graphics/GraphicRenderer.h"
#include "platform/Window.h"

namespace sorbeth {

class CPlatformRenderWindow : public IRenderWindow {
 public:
  // The window must outlive this object.
  explicit CPlatformRenderWindow(IWindow& window) : window_(window) {}

  int GetClientWidth() const override { return window_.ClientSize().width; }
  int GetClientHeight() const override { return window_.ClientSize().height; }
  // Shows the frame in the window at once.
  void PresentFrame(const ISurface& frame) override { window_.Present(ViewOf(frame)); }
  std::unique_ptr<IGlContext> CreateGlContext(const GlContextRequest& request,
                                              std::string& error) override {
    return window_.CreateGlContext(request, error);
  }

  // The rows of a 32-bit surface as a frame to show.
  static FrameView ViewOf(const ISurface& surface) {
    FrameView view;
    view.pixels = surface.GetLine(0);
    view.width = surface.GetWidth();
    view.height = surface.GetHeight();
    view.pitch = surface.GetHeight() > 1 ? static_cast<int>(surface.GetLine(1) - surface.GetLine(0))
                                         : surface.GetWidth() * 4;
    return view;
  }

 protected:
  IWindow& window_;
};

}  // namespace sorbeth
