// Two-page nodes of the layer tree. Every node keeps a front page (drawn) and a back page (where
// scenario changes are prepared); the pages share everything until the first change on the back
// page splits them, and Flip makes the back page the front page again.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "display/DisplayObject.h"
#include "display/Layer.h"

namespace sorbeth {

// Child order: two numeric names (digits with an optional leading "-"; the empty name counts as
// numeric) compare as integers, so "2" comes before "10"; other names compare as byte strings.
// To stay a strict weak order (which std::map needs) numeric names come before all others, and
// numeric names of equal value ("01", "1") are told apart by their bytes.
struct CChildNameLess {
  bool operator()(std::string_view x, std::string_view y) const;
  using is_transparent = void;
};
bool IsNumericChildName(std::string_view name);

// Layer ids ("."-joined paths) of more parts than this are refused: every walk of the tree
// (drawing, flipping, busy tests, destruction) goes one call deeper per level.
inline constexpr size_t kMaxLayerPathParts = 256;
bool IsLayerPathTooDeep(std::string_view path);

class CProgressiveDisplayObjectSet : public virtual IDisplayObject {
 public:
  enum Kind : int { kGroup = 0, kWrapped = 1, kImageLayer = 2 };
  using Node = std::shared_ptr<CProgressiveDisplayObjectSet>;
  using ChildMap = std::map<std::string, Node, CChildNameLess>;

  ~CProgressiveDisplayObjectSet() override = default;
  CProgressiveDisplayObjectSet(const CProgressiveDisplayObjectSet&) = delete;
  CProgressiveDisplayObjectSet& operator=(const CProgressiveDisplayObjectSet&) = delete;

  int GetKind() const { return kind_; }

  // The whole front tree (the interface's Update/Draw) or the whole back tree (transitions).
  void Update(const CMatrix2D& parent, float parentAlpha) override;
  void Draw(const CMatrix2D& parent, float parentAlpha) override;
  void UpdateBackPage(const CMatrix2D& parent, float parentAlpha);
  void DrawBackPage(const CMatrix2D& parent, float parentAlpha);

  // Lookup of a "."-joined path in the back child maps; true when not found.
  bool FindChild(std::string_view path, Node& out) const;
  Node FindChild(std::string_view path) const;
  const ChildMap& GetFrontChildren() const { return children_[frontChildren_]; }
  const ChildMap& GetBackChildren() const { return children_[backChildren_]; }
  CDisplayObject& GetFrontProperties() const { return *holders_[frontHolder_]; }
  // The back page's property holder, splitting the pages first (not in direct mode).
  CDisplayObject& GetBackProperties();
  // Stores `object` at `path` on the back page (null erases). Missing path prefixes become empty
  // groups; a prefix that names a non-group node makes the change fail (true), and so does a path
  // deeper than kMaxLayerPathParts to store (with one log line; erasing there does nothing).
  bool SetChild(std::string_view path, Node object);
  // Flips every child of the back map, then makes the back page the front page.
  virtual void Flip();
  bool IsSplit() const { return frontHolder_ != backHolder_ || frontChildren_ != backChildren_; }
  // Calls `f` with the front page's holder and, when the pages are split, the back page's, without
  // splitting them (content that both pages share, such as an animation's frames).
  template <class F>
  void ForEachPageHolder(F f) {
    f(*holders_[frontHolder_]);
    if (backHolder_ != frontHolder_) f(*holders_[backHolder_]);
  }
  void SetDirectMode(bool direct) { directMode_ = direct; }
  bool IsDirectMode() const { return directMode_; }

  // --- the display properties of the front page's holder (tweens; visible at once) -----------
  int GetLeft() const override { return Front().GetLeft(); }
  int GetTop() const override { return Front().GetTop(); }
  int GetWidth() const override { return Front().GetWidth(); }
  int GetHeight() const override { return Front().GetHeight(); }
  int GetAlpha() const override { return Front().GetAlpha(); }
  int GetAnchorX() const override { return Front().GetAnchorX(); }
  int GetAnchorY() const override { return Front().GetAnchorY(); }
  int GetXScale() const override { return Front().GetXScale(); }
  int GetYScale() const override { return Front().GetYScale(); }
  int GetRotate() const override { return Front().GetRotate(); }
  bool IsReverseX() const override { return Front().IsReverseX(); }
  bool IsReverseY() const override { return Front().IsReverseY(); }
  CRect GetClip() const override { return Front().GetClip(); }
  int GetLayerMode() const override { return Front().GetLayerMode(); }
  bool IsVisible() const override { return Front().IsVisible(); }
  int GetDirtyFlags() const override { return Front().GetDirtyFlags(); }
  void SetLeft(int v) override { Front().SetLeft(v); }
  void SetTop(int v) override { Front().SetTop(v); }
  void SetAlpha(int v) override { Front().SetAlpha(v); }
  void SetAnchorX(int v) override { Front().SetAnchorX(v); }
  void SetAnchorY(int v) override { Front().SetAnchorY(v); }
  void SetXScale(int v) override { Front().SetXScale(v); }
  void SetYScale(int v) override { Front().SetYScale(v); }
  void SetRotate(int v) override { Front().SetRotate(v); }
  void SetReverseX(bool v) override { Front().SetReverseX(v); }
  void SetReverseY(bool v) override { Front().SetReverseY(v); }
  void SetClip(const IRect& v) override { Front().SetClip(v); }
  void SetLayerMode(int v) override { Front().SetLayerMode(v); }
  void SetVisible(bool v) override { Front().SetVisible(v); }

 protected:
  // A group node (with a property holder of its own) or a node around `holder`.
  explicit CProgressiveDisplayObjectSet(Kind kind, std::shared_ptr<CDisplayObject> holder = {});
  // A new empty group of this node's class (for path prefixes made on demand).
  virtual Node MakeGroup() const = 0;
  // The copy of the front holder that becomes the back holder when the pages split.
  virtual std::shared_ptr<CDisplayObject> CloneFrontHolder();
  virtual void OnPagesFlipped() {}

  void UpdateChildren(const CMatrix2D& world, float alpha);
  void DrawChildren(const CMatrix2D& world, float alpha);
  ChildMap& MutableBackChildren();
  CDisplayObject& Front() const { return *holders_[frontHolder_]; }
  int FrontIndex() const { return frontHolder_; }
  int BackIndex() const { return backHolder_; }
  CDisplayObject* Holder(int index) const { return holders_[index].get(); }

 private:
  class CPropertyHolder;

  // SetChild below this node, the path already checked.
  bool SetChildAt(std::string_view path, Node object);

  int kind_;
  std::array<std::shared_ptr<CDisplayObject>, 2> holders_;
  std::array<ChildMap, 2> children_;
  int frontHolder_ = 0;
  int backHolder_ = 0;
  int frontChildren_ = 0;
  int backChildren_ = 0;
  bool drawingBackPage_ = false;
  bool directMode_ = false;
};

// A node that is also a layer: the ILayer operations go to the page layers of an image-layer node
// (queries to the front page's, setters to both pages' when they differ) and do nothing for other
// kinds.
class CProgressiveLayerSet : public CProgressiveDisplayObjectSet, public ILayer {
 public:
  std::shared_ptr<ISurface> GetImage() const override;
  std::shared_ptr<ISurface> GetMask() const override;
  int GetClickableThreshold() const override;
  bool IsDraggable() const override;
  const LayerHandler& GetHandler(LayerEvent event) const override;
  void SetImage(std::shared_ptr<ISurface> image) override;
  void SetMask(std::shared_ptr<ISurface> mask) override;
  void SetClickableThreshold(int threshold) override;
  void SetDraggable(bool draggable) override;
  void SetHandler(LayerEvent event, LayerHandler handler) override;
  void ClearHandler(LayerEvent event) override;
  void BeginDrag() override;
  // The front page's layer of an image-layer node, else null.
  ILayer* GetFrontLayer() const;

 protected:
  using CProgressiveDisplayObjectSet::CProgressiveDisplayObjectSet;

 private:
  template <class F>
  void ForEachPageLayer(F f);
};

}  // namespace sorbeth
