// The display object of an ".mja" layer: the drawable layer that shows the animation's surface,
// and the animation, which it moves to the clock's time whenever it is drawn. Both pages of a
// node share them (they are the layer's content, as an image is an image layer's), so cloning
// copies only the display properties.
//
// The node's display properties are this object's. Like an image layer, it is anchored at the
// centre of its picture, and its layer mode and clip apply to the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "display/DisplayObject.h"
#include "display/Layer.h"
#include "video/Mja.h"

namespace sorbeth {

class CMjaLayer : public CDisplayObject {
 public:
  using Clock = std::function<uint32_t()>;

  // `drawable` shows the surface that `animation` decodes into.
  CMjaLayer(std::shared_ptr<ILayer> drawable, std::shared_ptr<CMja> animation, Clock clock);

  std::shared_ptr<CDisplayObject> Clone(bool copyProperties) const override;
  int GetWidth() const override { return drawable_->GetWidth(); }
  int GetHeight() const override { return drawable_->GetHeight(); }
  const std::shared_ptr<CMja>& Animation() const { return animation_; }

 protected:
  void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

 private:
  std::shared_ptr<ILayer> drawable_;
  std::shared_ptr<CMja> animation_;
  Clock clock_;
};

}  // namespace sorbeth
