/*
 * Implements an image layer that draws through a drawer made by the renderer and, in the update
 * pass, turns pointer state into layer events. OnUpdate hit-tests the pointer in layer space,
 * fires the click, rollover and rollout handlers, and for a draggable layer starts, moves and ends
 * a drag. OnDraw packs the image, mask, clip, world matrix, opacity, blend mode and colour key
 * into one draw call. The pointer state is held by raw pointer and read on every update.
 */
#include "display/Layer.h"

namespace sorbeth {

CLayer::CLayer(std::shared_ptr<IGraphicRenderer> renderer, const CPointerState* pointer)
    : renderer_(std::move(renderer)),
      drawer_(renderer_ ? renderer_->CreateLayerDrawer() : nullptr),
      pointer_(pointer) {}

std::shared_ptr<CDisplayObject> CLayer::Clone(bool copyProperties) const {
  // The copy shares the renderer, the pointer state and the surfaces, and takes copies of the
  // handlers, so both layers fire the same callbacks.
  auto copy = std::make_shared<CLayer>(renderer_, pointer_);
  if (copyProperties) {
    copy->CopyPropertiesFrom(*this);
    copy->image_ = image_;
    copy->mask_ = mask_;
    copy->colorKey_ = colorKey_;
    copy->clickableThreshold_ = clickableThreshold_;
    copy->draggable_ = draggable_;
    copy->handlers_ = handlers_;
  }
  return copy;
}

int CLayer::GetWidth() const {
  const CRect clip = GetClip();
  // A clip counts only when both of its sides are non-zero; the default 0x0 clip means the whole
  // image.
  if (clip.GetWidth() != 0 && clip.GetHeight() != 0) return clip.GetWidth();
  return image_ ? image_->GetWidth() : 0;
}

int CLayer::GetHeight() const {
  const CRect clip = GetClip();
  if (clip.GetWidth() != 0 && clip.GetHeight() != 0) return clip.GetHeight();
  return image_ ? image_->GetHeight() : 0;
}

void CLayer::SetImage(std::shared_ptr<ISurface> image) {
  if (image == image_) return;
  image_ = std::move(image);
  AddFlags(kBoundsStale);
}

void CLayer::SetMask(std::shared_ptr<ISurface> mask) {
  if (mask == mask_) return;
  mask_ = std::move(mask);
  AddFlags(kBoundsStale);
}

void CLayer::SetHandler(LayerEvent event, LayerHandler handler) {
  handlers_[event] = std::move(handler);
}

bool CLayer::HasAnyHandler() const {
  for (const LayerHandler& handler : handlers_)
    if (handler) return true;
  return false;
}

void CLayer::Fire(LayerEvent event) {
  // A copy: the handler may replace or clear the layer's handlers.
  const LayerHandler handler = handlers_[event];
  if (handler) handler();
}

bool CLayer::HitTest() {
  if (!pointer_ || !image_) return false;
  // The inverse is cached and recomputed only when the world matrix differs from the one it was
  // built from.
  if (!inverseReady_ || !(inverseOf_ == GetWorldMatrix())) {
    inverseOf_ = GetWorldMatrix();
    inverse_ = inverseOf_.Inverse();
    inverseReady_ = true;
  }
  float fx, fy;
  inverse_.Apply(static_cast<float>(pointer_->x) + 0.5f, static_cast<float>(pointer_->y) + 0.5f, fx,
                 fy);
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return false;
  // A threshold of 0 or less makes the whole rectangle clickable. Otherwise the pixel's alpha must
  // reach the threshold, read in image coordinates that are offset by the clip origin when a clip
  // is set.
  if (clickableThreshold_ <= 0) return true;
  const CRect clip = GetClip();
  const bool clipped = clip.GetWidth() != 0 && clip.GetHeight() != 0;
  const CPoint at(clipped ? x + clip.GetX() : x, clipped ? y + clip.GetY() : y);
  const int pixel = image_->GetPixel(at);
  if (pixel == -1 && image_->GetBytesPerPixel() == 1) return false;
  // On one-byte images the pixel value is the alpha itself; on others the alpha is the top byte,
  // so 0x80FFFFFF gives 128.
  const int alpha = image_->GetBytesPerPixel() == 1 ? pixel : (pixel >> 24) & 0xFF;
  return alpha >= clickableThreshold_;
}

void CLayer::BeginDrag() {
  if (!draggable_ || !pointer_) return;
  Fire(kLayerDragStart);
  // UpdateDrag moves the layer by the pointer's offset from these points. A pointer moving from
  // (100,50) to (130,60) takes a layer at (20,20) to (50,30).
  dragAnchor_ = CPoint(pointer_->x, pointer_->y);
  dragStart_ = CPoint(GetLeft(), GetTop());
}

void CLayer::UpdateDrag() {
  SetLeft(dragStart_.GetX() + pointer_->x - dragAnchor_.GetX());
  SetTop(dragStart_.GetY() + pointer_->y - dragAnchor_.GetY());
  // The layer shows at its new place in this frame's draw already.
  if (RawDirtyFlags() & kWorldStale) RebuildWorld();
  // The drop fires on the first update with the button up, after the final move.
  if (!pointer_->down) {
    Fire(kLayerDrop);
    dragAnchor_ = dragStart_ = CPoint(-1, -1);
  } else {
    Fire(kLayerDrag);
  }
}

void CLayer::OnUpdate(const CMatrix2D&, float, int) {
  // Without pointer state, or when the layer is neither draggable nor has any handler, the hit
  // test is skipped entirely.
  if (!pointer_ || (!draggable_ && !HasAnyHandler())) return;
  const bool over = HitTest();
  // A draggable layer never fires click; the press begins a drag instead.
  if (handlers_[kLayerClick] && over && !draggable_ && pointer_->triggered) Fire(kLayerClick);
  if (over && !wasOver_) Fire(kLayerRollover);
  if (!over && wasOver_) Fire(kLayerRollout);
  if (draggable_) {
    if (IsDragging()) {
      UpdateDrag();
    } else if (over && pointer_->triggered) {
      BeginDrag();
    }
  }
  // Stored last, so that rollover and rollout each fire once per crossing.
  wasOver_ = over;
}

void CLayer::OnDraw(const CMatrix2D& world, float alpha, int) {
  if (!image_ || !drawer_) return;
  CLayerDrawInfo info;
  info.image = image_.get();
  info.mask = mask_.get();
  info.clip = GetClip();
  info.world = world.ToAffine();
  info.alpha = alpha;
  info.mode = GetLayerMode();
  info.colorKey = colorKey_;
  drawer_->Draw(info);
}

}  // namespace sorbeth
