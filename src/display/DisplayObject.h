// Display objects: everything drawn in the layer tree carries position, anchor, scale, rotation,
// mirroring, opacity, a source clip, a blend mode and visibility, and composes its transform and
// opacity with its parent's.
#pragma once

#include <memory>

#include "display/Matrix2D.h"
#include "graphics/Geometry.h"

namespace sorbeth {

class IDisplayObject : public virtual IRect {
 public:
  // Dirty flag bits.
  static constexpr int kWorldStale = 1;
  static constexpr int kBoundsStale = 2;
  static constexpr int kColorKeyPending = 4;
  static constexpr int kScaleOne = 0x10000;  // 1.0 in 16.16

  virtual int GetLeft() const = 0;
  virtual int GetTop() const = 0;
  virtual void Update(const CMatrix2D& parent, float parentAlpha) = 0;
  virtual void Draw(const CMatrix2D& parent, float parentAlpha) = 0;
  virtual int GetAlpha() const = 0;
  virtual int GetAnchorX() const = 0;
  virtual int GetAnchorY() const = 0;
  virtual int GetXScale() const = 0;
  virtual int GetYScale() const = 0;
  virtual int GetRotate() const = 0;
  virtual bool IsReverseX() const = 0;
  virtual bool IsReverseY() const = 0;
  virtual CRect GetClip() const = 0;
  virtual int GetLayerMode() const = 0;
  virtual bool IsVisible() const = 0;
  // 0 when the object cannot be drawn (a scale of 0 or less, alpha 0, invisible).
  virtual int GetDirtyFlags() const = 0;
  virtual void SetLeft(int left) = 0;
  virtual void SetTop(int top) = 0;
  virtual void SetAlpha(int alpha) = 0;
  virtual void SetAnchorX(int x) = 0;
  virtual void SetAnchorY(int y) = 0;
  virtual void SetXScale(int scale) = 0;
  virtual void SetYScale(int scale) = 0;
  // Stored modulo 360; the remainder keeps the sign.
  virtual void SetRotate(int degrees) = 0;
  virtual void SetReverseX(bool reverse) = 0;
  virtual void SetReverseY(bool reverse) = 0;
  virtual void SetClip(const IRect& clip) = 0;
  virtual void SetLayerMode(int mode) = 0;
  virtual void SetVisible(bool visible) = 0;

  int GetX() const override { return GetLeft(); }
  int GetY() const override { return GetTop(); }
  int GetRight() const override { return GetLeft() + GetWidth() - 1; }
  int GetBottom() const override { return GetTop() + GetHeight() - 1; }
  int GetWidth() const override { return 0; }
  int GetHeight() const override { return 0; }
};

// The plain display object: the stored properties, the cached world matrix and the traversal.
class CDisplayObject : public virtual IDisplayObject {
 public:
  CDisplayObject() = default;
  ~CDisplayObject() override = default;

  // A new object of the same class; with `copyProperties` it also takes this one's properties.
  virtual std::shared_ptr<CDisplayObject> Clone(bool copyProperties) const;

  void Update(const CMatrix2D& parent, float parentAlpha) override {
    Traverse(parent, parentAlpha, false);
  }
  void Draw(const CMatrix2D& parent, float parentAlpha) override {
    Traverse(parent, parentAlpha, true);
  }

  int GetLeft() const override { return left_; }
  int GetTop() const override { return top_; }
  int GetAlpha() const override { return alpha_; }
  int GetAnchorX() const override { return anchorX_; }
  int GetAnchorY() const override { return anchorY_; }
  int GetXScale() const override { return xScale_; }
  int GetYScale() const override { return yScale_; }
  int GetRotate() const override { return rotate_; }
  bool IsReverseX() const override { return reverseX_; }
  bool IsReverseY() const override { return reverseY_; }
  CRect GetClip() const override { return clip_; }
  int GetLayerMode() const override { return layerMode_; }
  bool IsVisible() const override { return visible_; }
  int GetDirtyFlags() const override;

  void SetLeft(int left) override { SetWorldValue(left_, left); }
  void SetTop(int top) override { SetWorldValue(top_, top); }
  void SetAlpha(int alpha) override { alpha_ = alpha; }
  void SetAnchorX(int x) override { SetWorldValue(anchorX_, x); }
  void SetAnchorY(int y) override { SetWorldValue(anchorY_, y); }
  void SetXScale(int scale) override { SetShapeValue(xScale_, scale); }
  void SetYScale(int scale) override { SetShapeValue(yScale_, scale); }
  void SetRotate(int degrees) override { SetShapeValue(rotate_, degrees % 360); }
  void SetReverseX(bool reverse) override { SetShapeValue(reverseX_, reverse); }
  void SetReverseY(bool reverse) override { SetShapeValue(reverseY_, reverse); }
  void SetClip(const IRect& clip) override;
  void SetLayerMode(int mode) override;
  void SetVisible(bool visible) override { visible_ = visible; }

  // The world matrix of the last traversal and the parent matrix it was built from.
  const CMatrix2D& GetWorldMatrix() const { return world_; }
  int RawDirtyFlags() const { return flags_; }

 protected:
  // Applies this object's local transform to `m` (the parent's matrix).
  virtual void ApplyLocalTransform(CMatrix2D& m) const;
  // The update pass (hit tests, pointer events) or the draw pass.
  virtual void Traverse(const CMatrix2D& parent, float parentAlpha, bool drawPass);
  virtual void OnUpdate(const CMatrix2D& /*world*/, float /*alpha*/, int /*flags*/) {}
  virtual void OnDraw(const CMatrix2D& /*world*/, float /*alpha*/, int /*flags*/) {}
  // Copies the display properties (not the cached matrices) from `other`.
  void CopyPropertiesFrom(const CDisplayObject& other);
  // Rebuilds the world matrix now (a move during the update pass shows at once).
  void RebuildWorld();
  void AddFlags(int bits) { flags_ |= bits; }

 private:
  template <class T>
  void SetWorldValue(T& field, T value) {
    if (field == value) return;
    field = value;
    flags_ |= kWorldStale;
  }
  template <class T>
  void SetShapeValue(T& field, T value) {
    if (field == value) return;
    field = value;
    flags_ |= kWorldStale | kBoundsStale;
  }

  int left_ = 0;
  int top_ = 0;
  int alpha_ = 255;
  int anchorX_ = 0;
  int anchorY_ = 0;
  int xScale_ = kScaleOne;
  int yScale_ = kScaleOne;
  int rotate_ = 0;
  bool reverseX_ = false;
  bool reverseY_ = false;
  CRect clip_{0, 0, 0, 0};
  int layerMode_ = 0;
  bool visible_ = true;
  int flags_ = kWorldStale | kBoundsStale;
  CMatrix2D world_;
  CMatrix2D lastParent_;
};

// The display-property attributes of the layer tags ("left" ... "layermode") applied to `target`;
// absent attributes leave their property unchanged.
class CScriptBlock;
void ApplyDisplayProperties(IDisplayObject& target, const CScriptBlock& attributes);
// A percentage as 16.16: (p / 100) * 65536 + (p % 100) * 65536 / 100, integer divisions.
int PercentToFixed(int percent);

}  // namespace sorbeth
