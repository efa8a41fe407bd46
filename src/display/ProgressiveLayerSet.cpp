/*
 * Implements the two-page layer tree. Each node has two property-holder slots and two child maps,
 * and front and back indices select among them. The first change on the back page copies the front
 * slot into the other one: GetBackProperties clones the front holder, and MutableBackChildren
 * copies the front map, whose entries point at the same child nodes. UpdateBackPage and
 * DrawBackPage set a flag that the group holder reads to walk the back map and recurse into each
 * child's back page. Flip walks the back children, then drops the old front slot.
 * CProgressiveLayerSet sends layer queries to the front page layer and setters to each page layer.
 */
#include "display/ProgressiveLayerSet.h"

#include "base/Log.h"

namespace sorbeth {

// ---- child order -------------------------------------------------------------------------------

bool IsNumericChildName(std::string_view name) {
  // A leading '-' is skipped. Then "-" alone and the empty name have no non-digit, so both count
  // as numeric.
  size_t i = (!name.empty() && name[0] == '-') ? 1 : 0;
  for (; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

namespace {

// Compares two numeric names by value without converting (any length), then by bytes.
bool NumericLess(std::string_view x, std::string_view y) {
  // Leading zeros are dropped so that digit-string length orders magnitudes. An all-zero name
  // ("0", "-00", "", "-") gets sign 0.
  const bool xNeg = !x.empty() && x[0] == '-';
  const bool yNeg = !y.empty() && y[0] == '-';
  std::string_view xd = x.substr(xNeg ? 1 : 0), yd = y.substr(yNeg ? 1 : 0);
  while (!xd.empty() && xd[0] == '0') xd.remove_prefix(1);
  while (!yd.empty() && yd[0] == '0') yd.remove_prefix(1);
  const bool xZero = xd.empty(), yZero = yd.empty();
  const int xSign = xZero ? 0 : (xNeg ? -1 : 1);
  const int ySign = yZero ? 0 : (yNeg ? -1 : 1);
  // Different signs decide at once: "-5" comes before "0", which comes before "3".
  if (xSign != ySign) return xSign < ySign;
  if (xSign != 0) {
    int magnitude = 0;  // -1: |x| < |y|, 1: |x| > |y|
    // Without leading zeros the longer string is the larger value, so "9" comes before "10". Equal
    // lengths compare by digits, so "12" comes before "19".
    if (xd.size() != yd.size()) {
      magnitude = xd.size() < yd.size() ? -1 : 1;
    } else if (xd != yd) {
      magnitude = xd < yd ? -1 : 1;
    }
    // For negatives the larger magnitude is the smaller value, so "-10" comes before "-9".
    if (magnitude != 0) return xSign > 0 ? magnitude < 0 : magnitude > 0;
  }
  // Equal values such as "01" and "1", or "0" and "-0", fall back to bytes, so distinct names are
  // never equivalent keys.
  return x < y;
}

}  // namespace

bool CChildNameLess::operator()(std::string_view x, std::string_view y) const {
  const bool xNumeric = IsNumericChildName(x), yNumeric = IsNumericChildName(y);
  if (xNumeric && yNumeric) return NumericLess(x, y);
  // When exactly one name is numeric, that one comes first.
  if (xNumeric != yNumeric) return xNumeric;
  return x < y;
}

// ---- the group's property holder ---------------------------------------------------------------

// A plain display object whose update and draw hand over to its node's children.
class CProgressiveDisplayObjectSet::CPropertyHolder : public CDisplayObject {
 public:
  explicit CPropertyHolder(CProgressiveDisplayObjectSet* owner) : owner_(owner) {}
  std::shared_ptr<CDisplayObject> Clone(bool copyProperties) const override {
    // The clone keeps the same owner, so a back holder made by a split still walks this node's
    // children.
    auto copy = std::make_shared<CPropertyHolder>(owner_);
    if (copyProperties) copy->CopyPropertiesFrom(*this);
    return copy;
  }

 protected:
  void OnUpdate(const CMatrix2D& world, float alpha, int) override {
    // The children get the world matrix and alpha this holder receives.
    owner_->UpdateChildren(world, alpha);
  }
  void OnDraw(const CMatrix2D& world, float alpha, int) override {
    owner_->DrawChildren(world, alpha);
  }

 private:
  CProgressiveDisplayObjectSet* owner_;
};

// ---- pages -------------------------------------------------------------------------------------

CProgressiveDisplayObjectSet::CProgressiveDisplayObjectSet(Kind kind,
                                                           std::shared_ptr<CDisplayObject> holder)
    : kind_(kind) {
  // Group nodes get a holder bound to this node; the other kinds use the given holder. Both pages
  // start on slot 0.
  holders_[0] = holder ? std::move(holder) : std::make_shared<CPropertyHolder>(this);
}

void CProgressiveDisplayObjectSet::Update(const CMatrix2D& parent, float parentAlpha) {
  holders_[frontHolder_]->Update(parent, parentAlpha);
}

void CProgressiveDisplayObjectSet::Draw(const CMatrix2D& parent, float parentAlpha) {
  holders_[frontHolder_]->Draw(parent, parentAlpha);
}

void CProgressiveDisplayObjectSet::UpdateBackPage(const CMatrix2D& parent, float parentAlpha) {
  // UpdateChildren reads this flag to pick the back map. It is reset afterwards so that the next
  // front update uses the front map.
  drawingBackPage_ = true;
  holders_[backHolder_]->Update(parent, parentAlpha);
  drawingBackPage_ = false;
}

void CProgressiveDisplayObjectSet::DrawBackPage(const CMatrix2D& parent, float parentAlpha) {
  drawingBackPage_ = true;
  holders_[backHolder_]->Draw(parent, parentAlpha);
  drawingBackPage_ = false;
}

void CProgressiveDisplayObjectSet::UpdateChildren(const CMatrix2D& world, float alpha) {
  const bool back = drawingBackPage_;
  // A back-page walk calls each child's own back page, so the whole subtree is taken from back
  // maps.
  for (const auto& [name, child] : children_[back ? backChildren_ : frontChildren_]) {
    if (back) {
      child->UpdateBackPage(world, alpha);
    } else {
      child->Update(world, alpha);
    }
  }
}

void CProgressiveDisplayObjectSet::DrawChildren(const CMatrix2D& world, float alpha) {
  const bool back = drawingBackPage_;
  for (const auto& [name, child] : children_[back ? backChildren_ : frontChildren_]) {
    if (back) {
      child->DrawBackPage(world, alpha);
    } else {
      child->Draw(world, alpha);
    }
  }
}

std::shared_ptr<CDisplayObject> CProgressiveDisplayObjectSet::CloneFrontHolder() {
  return holders_[frontHolder_]->Clone(true);
}

CDisplayObject& CProgressiveDisplayObjectSet::GetBackProperties() {
  // In direct mode property changes go straight to the front holder and never split the pages.
  if (directMode_) return *holders_[frontHolder_];
  // On the first change since the last flip, the back index moves to the other slot, which gets a
  // clone of the front holder with its properties copied. Later calls return that same clone.
  if (frontHolder_ == backHolder_) {
    backHolder_ = 1 - frontHolder_;
    holders_[backHolder_] = CloneFrontHolder();
  }
  return *holders_[backHolder_];
}

CProgressiveDisplayObjectSet::ChildMap& CProgressiveDisplayObjectSet::MutableBackChildren() {
  if (frontChildren_ == backChildren_) {
    backChildren_ = 1 - frontChildren_;
    // Only map membership diverges; both maps hold the same child nodes.
    children_[backChildren_] = children_[frontChildren_];
  }
  return children_[backChildren_];
}

// Only the first part is looked up here, and a dotted rest recurses into a group child's back map.
// True means not found, for example "a.b" when "a" is not a group.
bool CProgressiveDisplayObjectSet::FindChild(std::string_view path, Node& out) const {
  const size_t dot = path.find('.');
  const std::string_view name = path.substr(0, dot);
  const ChildMap& children = children_[backChildren_];
  auto it = children.find(name);
  if (it == children.end()) return true;
  if (dot == std::string_view::npos) {
    out = it->second;
    return false;
  }
  if (it->second->GetKind() != kGroup) return true;
  return it->second->FindChild(path.substr(dot + 1), out);
}

CProgressiveDisplayObjectSet::Node CProgressiveDisplayObjectSet::FindChild(
    std::string_view path) const {
  Node found;
  // Turns the out-parameter form into null on not found.
  if (FindChild(path, found)) return nullptr;
  return found;
}

bool IsLayerPathTooDeep(std::string_view path) {
  size_t parts = 1;
  for (char c : path) {
    // Counts dots plus one and stops once the limit is passed: 256 parts pass, 257 fail.
    if (c == '.' && ++parts > kMaxLayerPathParts) return true;
  }
  return false;
}

bool CProgressiveDisplayObjectSet::SetChild(std::string_view path, Node object) {
  if (!IsLayerPathTooDeep(path)) return SetChildAt(path, std::move(object));
  // Erasing at a too-deep path reports success, since nothing can be stored there.
  if (!object) return false;  // nothing can be there
  Log(1, "layer id %s...: more than %d parts, the layer is not made.",
      std::string(path.substr(0, 64)), static_cast<int>(kMaxLayerPathParts));
  return true;
}

bool CProgressiveDisplayObjectSet::SetChildAt(std::string_view path, Node object) {
  const size_t dot = path.find('.');
  const std::string_view name = path.substr(0, dot);
  if (dot == std::string_view::npos) {
    if (!object) {
      const ChildMap& current = children_[backChildren_];
      if (current.find(name) == current.end()) return false;
      MutableBackChildren().erase(MutableBackChildren().find(name));
    } else {
      // Storing splits the child maps and replaces any node already under that name.
      MutableBackChildren()[std::string(name)] = std::move(object);
    }
    return false;
  }
  const ChildMap& current = children_[backChildren_];
  auto it = current.find(name);
  Node group;
  if (it != current.end()) {
    // An existing prefix that is not a group fails the whole change.
    if (it->second->GetKind() != kGroup) return true;
    group = it->second;
  } else {
    // Erasing below a missing prefix neither creates a group nor splits.
    if (!object) return false;
    group = MakeGroup();
    MutableBackChildren()[std::string(name)] = group;
  }
  // An existing group is shared by both pages of this node, but the change lands on the group's
  // own back page, so the front stays as it was until Flip.
  return group->SetChildAt(path.substr(dot + 1), std::move(object));
}

void CProgressiveDisplayObjectSet::Flip() {
  // Children are flipped through the back map, which becomes the front one. Nodes held only by the
  // old front map are not flipped, just dropped below.
  for (const auto& [name, child] : children_[backChildren_]) child->Flip();
  if (frontHolder_ != backHolder_) {
    // After this both indices are equal, and the pages share again until the next change.
    holders_[frontHolder_].reset();
    frontHolder_ = backHolder_;
  }
  if (frontChildren_ != backChildren_) {
    // Clearing the old front map releases its references to children removed on the back page.
    children_[frontChildren_].clear();
    frontChildren_ = backChildren_;
  }
  OnPagesFlipped();
}

// ---- the layer interface of a node -------------------------------------------------------------

ILayer* CProgressiveLayerSet::GetFrontLayer() const {
  if (GetKind() != kImageLayer) return nullptr;
  // The cast yields null when the front holder is not an ILayer.
  return dynamic_cast<ILayer*>(Holder(FrontIndex()));
}

template <class F>
void CProgressiveLayerSet::ForEachPageLayer(F f) {
  if (GetKind() != kImageLayer) return;
  if (auto* front = dynamic_cast<ILayer*>(Holder(FrontIndex()))) f(*front);
  // Setters reach both holders without splitting, so the change shows on the front at once and
  // survives the next Flip.
  if (BackIndex() != FrontIndex()) {
    if (auto* back = dynamic_cast<ILayer*>(Holder(BackIndex()))) f(*back);
  }
}

std::shared_ptr<ISurface> CProgressiveLayerSet::GetImage() const {
  ILayer* layer = GetFrontLayer();
  return layer ? layer->GetImage() : nullptr;
}

std::shared_ptr<ISurface> CProgressiveLayerSet::GetMask() const {
  ILayer* layer = GetFrontLayer();
  return layer ? layer->GetMask() : nullptr;
}

int CProgressiveLayerSet::GetClickableThreshold() const {
  ILayer* layer = GetFrontLayer();
  return layer ? layer->GetClickableThreshold() : 0;
}

bool CProgressiveLayerSet::IsDraggable() const {
  ILayer* layer = GetFrontLayer();
  return layer && layer->IsDraggable();
}

const LayerHandler& CProgressiveLayerSet::GetHandler(LayerEvent event) const {
  // A static empty handler keeps the returned reference valid when there is no layer.
  static const LayerHandler kNone;
  ILayer* layer = GetFrontLayer();
  return layer ? layer->GetHandler(event) : kNone;
}

void CProgressiveLayerSet::SetImage(std::shared_ptr<ISurface> image) {
  ForEachPageLayer([&](ILayer& layer) { layer.SetImage(image); });
}

void CProgressiveLayerSet::SetMask(std::shared_ptr<ISurface> mask) {
  ForEachPageLayer([&](ILayer& layer) { layer.SetMask(mask); });
}

void CProgressiveLayerSet::SetClickableThreshold(int threshold) {
  ForEachPageLayer([&](ILayer& layer) { layer.SetClickableThreshold(threshold); });
}

void CProgressiveLayerSet::SetDraggable(bool draggable) {
  ForEachPageLayer([&](ILayer& layer) { layer.SetDraggable(draggable); });
}

void CProgressiveLayerSet::SetHandler(LayerEvent event, LayerHandler handler) {
  ForEachPageLayer([&](ILayer& layer) { layer.SetHandler(event, handler); });
}

void CProgressiveLayerSet::ClearHandler(LayerEvent event) {
  ForEachPageLayer([&](ILayer& layer) { layer.ClearHandler(event); });
}

void CProgressiveLayerSet::BeginDrag() {
  if (ILayer* layer = GetFrontLayer()) layer->BeginDrag();
}

}  // namespace sorbeth
