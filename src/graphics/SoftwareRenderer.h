// The software renderer: composes every frame into its own 32-bit surface, which the window
// presents at the end of the frame.
#pragma once

#include "graphics/GraphicRenderer.h"
#include "graphics/LayerPainter.h"
#include "graphics/Surface.h"

namespace sorbeth {

class CSoftwareRenderer : public IGraphicRenderer {
 public:
  // Takes the window's client size as back-buffer size; the buffer keeps that size until the next
  // Init. Fails only when the size cannot be allocated.
  bool Init(IRenderWindow& window) override;
  void RenderStart() override {}
  // Hands the back buffer to the window.
  void RenderEnd() override;
  void Clear() override;
  int GetWidth() const override { return backBuffer_.GetWidth(); }
  int GetHeight() const override { return backBuffer_.GetHeight(); }
  ISurface* GetRenderTarget() const override { return target_; }
  void SetRenderTarget(ISurface* target) override { target_ = target; }
  void CaptureScreen(ISurface& out) override;
  std::string GetLastError() const override { return lastError_; }
  // Each layer draws with a painter of its own, which keeps the resampled image while nothing
  // changes.
  std::unique_ptr<ILayerDrawer> CreateLayerDrawer() override;

  // The finished frame (PIXEL_X8R8G8B8), for presenting or capturing.
  const ISurface& GetBackBuffer() const { return backBuffer_; }
  ISurface& GetBackBuffer() { return backBuffer_; }
  // The surface draws go into: the render target, or the back buffer.
  ISurface& GetDrawSurface() { return target_ ? *target_ : backBuffer_; }

 private:
  CSurface backBuffer_;
  ISurface* target_ = nullptr;
  IRenderWindow* window_ = nullptr;
  std::string lastError_;
};

}  // namespace sorbeth
