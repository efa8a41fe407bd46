/*
 * Implements the software renderer. Frames are drawn into a 32-bit back buffer, or into the render
 * target when one is set, and are handed to the window in RenderEnd.
 */
#include "graphics/SoftwareRenderer.h"

#include <algorithm>
#include <cstring>

namespace sorbeth {

namespace {

class CSoftwareLayerDrawer : public ILayerDrawer {
 public:
  explicit CSoftwareLayerDrawer(CSoftwareRenderer& renderer) : renderer_(renderer) {}
  // The draw surface is looked up on every call, so a render target set later is followed. The
  // renderer must outlive the drawer.
  void Draw(const CLayerDrawInfo& info) override {
    painter_.Draw(renderer_.GetDrawSurface(), info);
  }

 private:
  CSoftwareRenderer& renderer_;
  CLayerPainter painter_;
};

}  // namespace

std::unique_ptr<ILayerDrawer> CSoftwareRenderer::CreateLayerDrawer() {
  return std::make_unique<CSoftwareLayerDrawer>(*this);
}

bool CSoftwareRenderer::Init(IRenderWindow& window) {
  window_ = &window;
  target_ = nullptr;
  lastError_.clear();
  // A negative client size counts as zero.
  const int width = std::max(0, window.GetClientWidth());
  const int height = std::max(0, window.GetClientHeight());
  if (backBuffer_.Init(width, height, ISurface::PIXEL_X8R8G8B8, 0)) {
    lastError_ = "The software frame buffer cannot be allocated.";
    return true;
  }
  return false;
}

void CSoftwareRenderer::RenderEnd() {
  if (window_) window_->PresentFrame(backBuffer_);
}

void CSoftwareRenderer::Clear() {
  target_ = nullptr;
  backBuffer_.Clear();
}

void CSoftwareRenderer::CaptureScreen(ISurface& out) {
  const int width = backBuffer_.GetWidth(), height = backBuffer_.GetHeight();
  if (out.Init(width, height, ISurface::PIXEL_X8R8G8B8, 0)) return;
  out.Lock();
  for (int y = 0; y < height; ++y) {
    uint8_t* dst = out.GetLine(y);
    const uint8_t* src = backBuffer_.GetLine(y);
    // Rows without memory on either side are skipped.
    if (dst && src) std::memcpy(dst, src, static_cast<size_t>(width) * 4);
  }
  out.Unlock();
}

}  // namespace sorbeth
