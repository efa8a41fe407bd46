#include "video/MjaLayer.h"

namespace sorbeth {

CMjaLayer::CMjaLayer(std::shared_ptr<ILayer> drawable, std::shared_ptr<CMja> animation, Clock clock)
    : drawable_(std::move(drawable)), animation_(std::move(animation)), clock_(std::move(clock)) {
  SetAnchorX(drawable_->GetWidth() / 2);
  SetAnchorY(drawable_->GetHeight() / 2);
}

std::shared_ptr<CDisplayObject> CMjaLayer::Clone(bool copyProperties) const {
  auto copy = std::make_shared<CMjaLayer>(drawable_, animation_, clock_);
  if (copyProperties) copy->CopyPropertiesFrom(*this);
  return copy;
}

void CMjaLayer::OnDraw(const CMatrix2D& world, float alpha, int) {
  // A frame already shown is not decoded again, so a second draw in one frame costs nothing.
  if (clock_) animation_->Update(clock_());
  drawable_->SetLayerMode(GetLayerMode());
  drawable_->SetClip(GetClip());
  drawable_->Draw(world, alpha);
}

}  // namespace sorbeth
