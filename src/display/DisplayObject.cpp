/*
 * Setters mark kWorldStale when the cached world matrix must be rebuilt and kBoundsStale when the
 * drawn extent changed. Traverse compares the parent matrix with the last one it saw, rebuilds the
 * world matrix when it is stale, and hands it to OnUpdate or OnDraw; a real draw clears
 * kBoundsStale. ApplyDisplayProperties turns tag attributes into setter calls, converting scales
 * from percent to 16.16.
 */
#include "display/DisplayObject.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/Numbers.h"
#include "script/ScriptBlock.h"
#include "script/TagAttributes.h"

namespace sorbeth {

std::shared_ptr<CDisplayObject> CDisplayObject::Clone(bool copyProperties) const {
  auto copy = std::make_shared<CDisplayObject>();
  if (copyProperties) copy->CopyPropertiesFrom(*this);
  return copy;
}

int CDisplayObject::GetDirtyFlags() const {
  // A scale of 0 or less, alpha 0 or a hidden object reports no flags at all; the stored flags are
  // kept.
  if (xScale_ <= 0 || yScale_ <= 0 || alpha_ == 0 || !visible_) return 0;
  return flags_;
}

void CDisplayObject::SetClip(const IRect& clip) {
  const CRect value(clip.GetX(), clip.GetY(), clip.GetWidth(), clip.GetHeight());
  if (value == clip_) return;
  clip_ = value;
  flags_ |= kBoundsStale;
}

void CDisplayObject::SetLayerMode(int mode) {
  if (mode == layerMode_) return;
  layerMode_ = mode;
  if (mode == 3) flags_ |= kColorKeyPending;
}

void CDisplayObject::CopyPropertiesFrom(const CDisplayObject& o) {
  left_ = o.left_, top_ = o.top_, alpha_ = o.alpha_;
  anchorX_ = o.anchorX_, anchorY_ = o.anchorY_;
  xScale_ = o.xScale_, yScale_ = o.yScale_, rotate_ = o.rotate_;
  reverseX_ = o.reverseX_, reverseY_ = o.reverseY_;
  clip_ = o.clip_, layerMode_ = o.layerMode_, visible_ = o.visible_;
  // The copy's matrices were never built from these values, so both stale bits are set; only the
  // colour-key bit is carried over.
  flags_ = kWorldStale | kBoundsStale | (o.flags_ & kColorKeyPending);
}

// The order matters: move to left/top, then to the anchor, rotate (degrees to radians), scale
// (16.16, where 0x10000 is 1.0), mirror, and move back from the anchor. Rotation and scaling
// therefore pivot on the anchor.
void CDisplayObject::ApplyLocalTransform(CMatrix2D& m) const {
  m.Translate(static_cast<float>(left_), static_cast<float>(top_));
  m.Translate(static_cast<float>(anchorX_), static_cast<float>(anchorY_));
  m.Rotate(static_cast<float>(rotate_) * 3.1415927f / 180.0f);
  m.Scale(static_cast<float>(xScale_) / 65536.0f, static_cast<float>(yScale_) / 65536.0f);
  if (reverseX_) m.Scale(-1, 1);
  if (reverseY_) m.Scale(1, -1);
  m.Translate(static_cast<float>(-anchorX_), static_cast<float>(-anchorY_));
}

void CDisplayObject::RebuildWorld() {
  world_ = lastParent_;
  ApplyLocalTransform(world_);
  flags_ &= ~kWorldStale;
}

void CDisplayObject::Traverse(const CMatrix2D& parent, float parentAlpha, bool drawPass) {
  if (xScale_ < 1 || yScale_ < 1) return;
  if (!(parent == lastParent_)) {
    // A parent that only moved keeps its linear part, so only the world matrix goes stale. A
    // changed rotation or scale also makes the bounds stale.
    flags_ |= parent.SameLinearPart(lastParent_) ? kWorldStale : kWorldStale | kBoundsStale;
    lastParent_ = parent;
  }
  // OnUpdate gets the flags as they were before the rebuild clears kWorldStale, so it can still
  // see that the object moved.
  const int entryFlags = flags_;
  if (flags_ & kWorldStale) RebuildWorld();
  // A hidden object still has its world matrix rebuilt, so the matrix is current when the object
  // is shown again.
  if (!visible_) return;
  const float alpha = static_cast<float>(alpha_) * parentAlpha / 255.0f;
  if (!drawPass) {
    OnUpdate(world_, alpha, entryFlags);
  } else if (alpha >= CMatrix2D::kEpsilon) {
    OnDraw(world_, alpha, flags_);
    flags_ &= ~kBoundsStale;
  }
}

int PercentToFixed(int percent) {
  const int64_t p = percent;
  // Splitting the percentage into hundreds and remainder: 150 gives 65536 + 50 * 65536 / 100 =
  // 98304 (1.5), and -150 gives -65536 - 32768. The 64-bit sum is then clamped into int.
  const int64_t value = (p / 100) * 65536 + (p % 100) * 65536 / 100;
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

void ApplyDisplayProperties(IDisplayObject& target, const CScriptBlock& command) {
  auto number = [&](const char* name, void (IDisplayObject::*set)(int)) {
    if (command.Has(name)) (target.*set)(AttrInt(command, name));
  };
  auto flag = [&](const char* name, void (IDisplayObject::*set)(bool)) {
    if (command.Has(name)) (target.*set)(FlagValue(command, name));
  };
  number("left", &IDisplayObject::SetLeft);
  number("top", &IDisplayObject::SetTop);
  number("alpha", &IDisplayObject::SetAlpha);
  number("anchorx", &IDisplayObject::SetAnchorX);
  number("anchory", &IDisplayObject::SetAnchorY);
  number("rotate", &IDisplayObject::SetRotate);
  if (command.Has("xscale")) target.SetXScale(PercentToFixed(AttrInt(command, "xscale")));
  if (command.Has("yscale")) target.SetYScale(PercentToFixed(AttrInt(command, "yscale")));
  flag("reversex", &IDisplayObject::SetReverseX);
  flag("reversey", &IDisplayObject::SetReverseY);
  flag("visible", &IDisplayObject::SetVisible);
  if (command.Has("clip")) {
    const std::vector<std::string> parts = SplitList(command.Get("clip"));
    // Any count other than four list items leaves the clip unchanged.
    if (parts.size() == 4) {
      target.SetClip(CRect(Atoi(parts[0]), Atoi(parts[1]), Atoi(parts[2]), Atoi(parts[3])));
    }
  }
  if (command.Has("layermode")) {
    const std::string& mode = command.Get("layermode");
    // An unknown mode name changes nothing.
    if (mode == "normal") target.SetLayerMode(0);
    if (mode == "add") target.SetLayerMode(1);
    if (mode == "screen") target.SetLayerMode(4);
    if (mode == "multiply") target.SetLayerMode(2);
  }
}

}  // namespace sorbeth
