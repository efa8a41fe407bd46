/*
 * Picks the first added renderer whose Init succeeds and forwards every IGraphicRenderer call to
 * it. While no renderer is active, each call does nothing or answers with zero, null or false.
 * AddRenderer keeps three parallel lists, so a renderer's index also selects its layer factory and
 * surface factory. Init must run before the forwarding methods reach any renderer.
 */
#include "graphics/GraphicRenderer.h"

#include <algorithm>

namespace sorbeth {

// Tries the renderers in the order they were added and stops at the first that succeeds, returning
// false. Each failure leaves its message in lastError_, so when all fail the result is true with
// the last renderer's message; with no renderers it is true with an empty message.
bool CGraphicRenderer::Init(IRenderWindow& window) {
  lastError_.clear();
  active_ = -1;
  for (size_t i = 0; i < renderers_.size(); ++i) {
    if (!renderers_[i]->Init(window)) {
      active_ = static_cast<int>(i);
      return false;
    }
    lastError_ = renderers_[i]->GetLastError();
  }
  return true;
}

void CGraphicRenderer::RenderStart() {
  if (IGraphicRenderer* r = Active()) r->RenderStart();
}

void CGraphicRenderer::RenderEnd() {
  if (IGraphicRenderer* r = Active()) r->RenderEnd();
}

void CGraphicRenderer::Clear() {
  if (IGraphicRenderer* r = Active()) r->Clear();
}

int CGraphicRenderer::GetWidth() const {
  return Active() ? Active()->GetWidth() : 0;
}

int CGraphicRenderer::GetHeight() const {
  return Active() ? Active()->GetHeight() : 0;
}

ISurface* CGraphicRenderer::GetRenderTarget() const {
  return Active() ? Active()->GetRenderTarget() : nullptr;
}

void CGraphicRenderer::SetRenderTarget(ISurface* target) {
  if (IGraphicRenderer* r = Active()) r->SetRenderTarget(target);
}

void CGraphicRenderer::CaptureScreen(ISurface& out) {
  if (IGraphicRenderer* r = Active()) r->CaptureScreen(out);
}

std::unique_ptr<ILayerDrawer> CGraphicRenderer::CreateLayerDrawer() {
  return Active() ? Active()->CreateLayerDrawer() : nullptr;
}

bool CGraphicRenderer::ChangeMode(ISurface::PIXEL_BITS bits, bool windowed) {
  return Active() ? Active()->ChangeMode(bits, windowed) : false;
}

int CGraphicRenderer::GetResetCount() const {
  return Active() ? Active()->GetResetCount() : 0;
}

// While no renderer is active, this reports the last failure from Init.
std::string CGraphicRenderer::GetLastError() const {
  return Active() ? Active()->GetLastError() : lastError_;
}

bool CGraphicRenderer::AddRenderer(std::shared_ptr<IGraphicRenderer> renderer,
                                   std::shared_ptr<ILayerFactory> layerFactory,
                                   std::shared_ptr<ISurfaceFactory> surfaceFactory) {
  // Returns true with nothing stored, so the three lists always stay the same length.
  if (!renderer || !layerFactory || !surfaceFactory) return true;
  if (std::find(renderers_.begin(), renderers_.end(), renderer) != renderers_.end()) return false;
  renderers_.push_back(std::move(renderer));
  layerFactories_.push_back(std::move(layerFactory));
  surfaceFactories_.push_back(std::move(surfaceFactory));
  return false;
}

std::shared_ptr<IGraphicRenderer> CGraphicRenderer::GetActiveRenderer() const {
  return active_ < 0 ? nullptr : renderers_[active_];
}

std::shared_ptr<ILayerFactory> CGraphicRenderer::GetLayerFactory() const {
  return active_ < 0 ? nullptr : layerFactories_[active_];
}

std::shared_ptr<ISurfaceFactory> CGraphicRenderer::GetSurfaceFactory() const {
  return active_ < 0 ? nullptr : surfaceFactories_[active_];
}

}  // namespace sorbeth
