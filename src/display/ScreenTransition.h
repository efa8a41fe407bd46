// Screen transitions: the picture prepared on the back page of the layer tree appears through a
// cross-fade or a rule image. While a transition runs, the front page is drawn as usual, the back
// page is rendered into an off-screen overlay, and the overlay is drawn on top with a growing
// opacity (cross-fade) or through a per-pixel mask computed from the rule image (rule transition).
// When the transition ends, the screen context flips the root and the overlay is no longer drawn.
//
// The overlay, mask and rule surfaces are made once, with the logical screen size, and serve
// every transition. Tweens drive the transition through SetOverlayAlpha and SetThreshold.
#pragma once

#include <memory>

#include "display/Layer.h"
#include "display/Matrix2D.h"
#include "display/RuleMask.h"
#include "display/SorbethLayer.h"
#include "graphics/GraphicRenderer.h"
#include "graphics/Surface.h"

namespace sorbeth {

class CScreenTransition {
 public:
  enum Mode : int { kNone = 0, kCrossFade = 1, kRule = 2 };

  // Makes the overlay layer (its image a render target of width x height, opaque format), the
  // mask surface (8-bit; 32-bit when the factory cannot make 8-bit surfaces; none when it can
  // make neither) and the rule surface. The renderer must outlive the transition.
  CScreenTransition(IGraphicRenderer& renderer, ILayerFactory& layers, ISurfaceFactory& surfaces,
                    int width, int height);

  int GetMode() const { return mode_; }
  bool IsRunning() const { return mode_ != kNone; }
  bool HasMask() const { return mask_ != nullptr; }

  // A cross-fade: the overlay starts transparent and a tween of SetOverlayAlpha brings it to 255.
  void BeginCrossFade();
  // A rule transition through `rule` (an 8-bit image, tiled over the screen); the threshold starts
  // at -vague and a tween of SetThreshold brings it to 255 + vague. Without a mask surface it
  // starts a cross-fade instead. Returns the mode started.
  Mode BeginRule(const ISurface& rule, int vague);
  void SetOverlayAlpha(int alpha);
  void SetThreshold(int threshold) { threshold_ = threshold; }
  // The fade of a restart: the overlay's opacity; it starts a cross-fade when none runs.
  void SetTopLayerAlpha(int alpha);
  // The end of a transition: the mask leaves the overlay, nothing is drawn any more, and the next
  // transition captures the back page again. The caller flips the root.
  void End();
  // The overlay must be rendered again (the window's mode or size changed).
  void RequestRecapture() { recapture_ = true; }

  // One frame while a transition runs, after the front page: renders the back page of `root` into
  // the overlay when a capture is due or while a tween of the back page runs, computes the mask
  // of a rule transition, and draws the overlay with the screen matrix.
  void Draw(const CMatrix2D& screen, CSorbethLayer& root);

  int GetThreshold() const { return threshold_; }
  int GetVague() const { return vague_; }
  int GetOverlayAlpha() const { return overlay_->GetAlpha(); }
  bool IsCaptureDue() const { return recapture_; }
  const ISurface& GetOverlayImage() const { return *overlayImage_; }
  const ISurface* GetMask() const { return mask_.get(); }
  const ISurface& GetRule() const { return rule_; }

 private:
  void Capture(CSorbethLayer& root);
  void ComputeMask();

  IGraphicRenderer& renderer_;
  std::shared_ptr<ILayer> overlay_;
  std::shared_ptr<ISurface> overlayImage_;
  std::shared_ptr<ISurface> mask_;
  CSurface rule_;
  int mode_ = kNone;
  int threshold_ = 0;
  int vague_ = 0;
  bool recapture_ = true;
  // The threshold and vague the mask holds; the mask is computed again when they change.
  bool maskCurrent_ = false;
  int maskThreshold_ = 0;
  int maskVague_ = 0;
  RuleMaskTable table_{};
};

}  // namespace sorbeth
