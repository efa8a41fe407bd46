// Renderers: the interface every renderer implements, the window they draw for, the layer factory,
// and the selector that forwards to the renderer that initialised.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/LayerSource.h"
#include "graphics/Surface.h"
#include "platform/GlContext.h"

namespace sorbeth {

class ILayer;  // the display tree's layer

// What a renderer needs of the window whose client area it fills. The platform's window (or the
// headless backend) implements it.
class IRenderWindow {
 public:
  virtual ~IRenderWindow() = default;
  virtual int GetClientWidth() const = 0;
  virtual int GetClientHeight() const = 0;
  // Shows a finished frame: `frame` holds PIXEL_X8R8G8B8 rows (B, G, R, unused) of the
  // renderer's size. Called by the software renderer at the end of each frame.
  virtual void PresentFrame(const ISurface& frame) = 0;
  // An OpenGL context on the client area for the hardware renderer, current on return; null with
  // the reason in `error` when the window has none (see IWindow::CreateGlContext).
  virtual std::unique_ptr<IGlContext> CreateGlContext(const GlContextRequest& request,
                                                      std::string& error) {
    (void)request;
    error = "this window has no OpenGL";
    return nullptr;
  }
};

// The drawing of one layer of the display tree, made by the renderer that draws it. A layer keeps
// its drawer as long as it lives, so a drawer may keep what it prepared for the last draw; the
// renderer must outlive its drawers.
class ILayerDrawer {
 public:
  virtual ~ILayerDrawer() = default;
  // Draws into the renderer's current render target.
  virtual void Draw(const CLayerDrawInfo& info) = 0;
};

class IGraphicRenderer {
 public:
  virtual ~IGraphicRenderer() = default;
  // Creates the output for the window's client area; true on failure (see GetLastError). The
  // window must outlive the renderer.
  virtual bool Init(IRenderWindow& window) = 0;
  virtual void RenderStart() = 0;
  // Finishes the frame and shows it.
  virtual void RenderEnd() = 0;
  // Makes the back buffer the render target and clears it to 0x00000000.
  virtual void Clear() = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // The surface drawn into; null means the back buffer.
  virtual ISurface* GetRenderTarget() const = 0;
  // Later draws go into `target` (null: the back buffer). The caller keeps it alive meanwhile.
  virtual void SetRenderTarget(ISurface* target) = 0;
  // out.Init(width, height, PIXEL_X8R8G8B8, 0), then the back buffer copied row by row.
  virtual void CaptureScreen(ISurface& out) = 0;
  virtual std::string GetLastError() const { return {}; }

  // A drawer for a new layer (null when the renderer cannot draw layers).
  virtual std::unique_ptr<ILayerDrawer> CreateLayerDrawer() { return nullptr; }
  // The window's mode or client size changed. A renderer whose back buffer follows the client
  // size takes the new size (its render targets may lose their pixels, see GetResetCount);
  // `windowed` false with an unknown pixel format fails with "Unsupported Pixed Format.". The
  // software renderer keeps its size. True on failure.
  virtual bool ChangeMode(ISurface::PIXEL_BITS bits, bool windowed) {
    (void)bits, (void)windowed;
    return false;
  }
  // How many times the render targets lost their pixels (a device reset after a mode change or a
  // lost context). Whoever keeps pictures in render targets draws them again when it changes.
  virtual int GetResetCount() const { return 0; }
};

class ILayerFactory {
 public:
  virtual ~ILayerFactory() = default;
  virtual std::shared_ptr<ILayer> Create() = 0;
};

// Holds the available renderers with their factories and forwards to the one that initialised.
class CGraphicRenderer : public IGraphicRenderer {
 public:
  bool Init(IRenderWindow& window) override;
  void RenderStart() override;
  void RenderEnd() override;
  void Clear() override;
  int GetWidth() const override;
  int GetHeight() const override;
  ISurface* GetRenderTarget() const override;
  void SetRenderTarget(ISurface* target) override;
  void CaptureScreen(ISurface& out) override;
  std::string GetLastError() const override;
  std::unique_ptr<ILayerDrawer> CreateLayerDrawer() override;
  bool ChangeMode(ISurface::PIXEL_BITS bits, bool windowed) override;
  int GetResetCount() const override;

  // True (nothing added) when any of the three is null; a renderer already listed is not added
  // again (false); otherwise appended (false).
  bool AddRenderer(std::shared_ptr<IGraphicRenderer> renderer,
                   std::shared_ptr<ILayerFactory> layerFactory,
                   std::shared_ptr<ISurfaceFactory> surfaceFactory);
  int GetActiveIndex() const { return active_; }
  std::shared_ptr<IGraphicRenderer> GetActiveRenderer() const;
  std::shared_ptr<ILayerFactory> GetLayerFactory() const;
  std::shared_ptr<ISurfaceFactory> GetSurfaceFactory() const;

 private:
  IGraphicRenderer* Active() const { return active_ < 0 ? nullptr : renderers_[active_].get(); }

  std::vector<std::shared_ptr<IGraphicRenderer>> renderers_;
  std::vector<std::shared_ptr<ILayerFactory>> layerFactories_;
  std::vector<std::shared_ptr<ISurfaceFactory>> surfaceFactories_;
  int active_ = -1;
  std::string lastError_;
};

}  // namespace sorbeth
