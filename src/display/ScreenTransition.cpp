/*
 * Runs the transition overlay. Begin calls set the mode and mark a capture, and tweens then move
 * the overlay's alpha or the threshold. Draw recaptures the back page when needed, rebuilds the
 * rule mask only when the threshold or vague changed, and draws the overlay. End clears the mode
 * and takes the mask off the overlay.
 */
#include "display/ScreenTransition.h"

#include <algorithm>

namespace sorbeth {

namespace {

constexpr int kOpaqueBlack = static_cast<int>(0xFF000000u);

}  // namespace

CScreenTransition::CScreenTransition(IGraphicRenderer& renderer, ILayerFactory& layers,
                                     ISurfaceFactory& surfaces, int width, int height)
    : renderer_(renderer) {
  overlay_ = layers.Create();
  overlayImage_ = surfaces.Create();
  // Init returns false on success; the new render target is then filled opaque black.
  if (!overlayImage_->Init(width, height, ISurface::PIXEL_X8R8G8B8, ISurface::kRenderTarget)) {
    overlayImage_->Fill(kOpaqueBlack);
  }
  overlay_->SetImage(overlayImage_);

  mask_ = surfaces.Create();
  // An 8-bit mask is tried first, then a 32-bit one; when both fail there is no mask, and
  // BeginRule falls back to a cross-fade.
  if (mask_->Init(width, height, ISurface::PIXEL_A8, 0) &&
      mask_->Init(width, height, ISurface::PIXEL_A8R8G8B8, 0)) {
    mask_.reset();
  }
  if (mask_) mask_->Clear();
  rule_.Init(width, height, ISurface::PIXEL_A8, 0);
}

void CScreenTransition::BeginCrossFade() {
  // Only a rule transition attached the mask, so only then is it removed.
  if (mode_ == kRule) overlay_->SetMask(nullptr);
  mode_ = kCrossFade;
  overlay_->SetAlpha(0);
  recapture_ = true;
}

CScreenTransition::Mode CScreenTransition::BeginRule(const ISurface& rule, int vague) {
  if (!mask_) {
    BeginCrossFade();
    return kCrossFade;
  }
  TileRuleImage(rule, rule_);
  mode_ = kRule;
  vague_ = vague;
  threshold_ = -vague;
  // The rule image changed, so the mask is rebuilt on the next Draw even when the threshold and
  // vague equal those it was last built with.
  maskCurrent_ = false;
  overlay_->SetAlpha(255);
  overlay_->SetMask(mask_);
  recapture_ = true;
  return kRule;
}

void CScreenTransition::SetOverlayAlpha(int alpha) {
  overlay_->SetAlpha(alpha);
}

void CScreenTransition::SetTopLayerAlpha(int alpha) {
  if (mode_ == kNone) {
    mode_ = kCrossFade;
    recapture_ = true;
  }
  overlay_->SetAlpha(alpha);
}

void CScreenTransition::End() {
  if (mode_ == kRule) overlay_->SetMask(nullptr);
  mode_ = kNone;
  recapture_ = true;
}

void CScreenTransition::Draw(const CMatrix2D& screen, CSorbethLayer& root) {
  if (mode_ == kNone) return;
  // While a tween of the back page runs, its picture can change every frame, so it is captured
  // again each frame.
  if (recapture_ || root.IsBusy()) Capture(root);
  if (mode_ == kRule) ComputeMask();
  overlay_->Draw(screen, 255);
}

void CScreenTransition::Capture(CSorbethLayer& root) {
  // The previous target is restored so the rest of the frame draws where it did before.
  ISurface* previous = renderer_.GetRenderTarget();
  renderer_.SetRenderTarget(overlayImage_.get());
  overlayImage_->Fill(kOpaqueBlack);
  root.DrawBackPage(CMatrix2D(), 255);
  renderer_.SetRenderTarget(previous);
  recapture_ = false;
}

void CScreenTransition::ComputeMask() {
  if (!mask_ || (maskCurrent_ && maskThreshold_ == threshold_ && maskVague_ == vague_)) return;
  BuildRuleMaskTable(threshold_, vague_, table_);
  const int width = std::min(mask_->GetWidth(), rule_.GetWidth());
  const int height = std::min(mask_->GetHeight(), rule_.GetHeight());
  const int bpp = mask_->GetBytesPerPixel();
  mask_->Lock();
  for (int y = 0; y < height; ++y) {
    uint8_t* out = mask_->GetLine(y);
    const uint8_t* rule = rule_.GetLine(y);
    if (!out || !rule) continue;
    // Writing starts at the last byte of each pixel, which is the only byte in the 8-bit mask, so
    // one call serves both formats; only the area both surfaces cover is written.
    ApplyRuleMaskRow(rule, out + (bpp - 1), width, bpp, table_);
  }
  mask_->Unlock();
  maskCurrent_ = true;
  maskThreshold_ = threshold_;
  maskVague_ = vague_;
}

}  // namespace sorbeth
