/*
 * Implements the nodes of the layer tree: groups, image layers and wrapped display objects, each
 * with a front and a back page. Lookups, collection, busy checks and draggable updates walk the
 * back page's children, casting them to CSorbethLayer. On destruction, a node stops its tweens and
 * returns its held surfaces to the surface manager if that manager still exists.
 */
#include "display/SorbethLayer.h"

#include "script/ScriptBlock.h"

namespace sorbeth {

namespace {

// Gives the constructor access to std::make_shared.
template <class... Args>
CSorbethLayer::Ptr MakeNode(Args&&... args) {
  struct CNode : CSorbethLayer {
    explicit CNode(Args&&... a) : CSorbethLayer(std::forward<Args>(a)...) {}
  };
  return std::make_shared<CNode>(std::forward<Args>(args)...);
}

}  // namespace

CSorbethLayer::Ptr CSorbethLayer::MakeGroupNode() {
  return MakeNode(kGroup, std::shared_ptr<CDisplayObject>());
}

CSorbethLayer::Ptr CSorbethLayer::MakeImageNode(const std::shared_ptr<ILayer>& layer) {
  auto object = std::dynamic_pointer_cast<CDisplayObject>(layer);
  // A layer that is not a display object gives no node.
  if (!object) return nullptr;
  return MakeNode(kImageLayer, std::move(object));
}

CSorbethLayer::Ptr CSorbethLayer::MakeWrappedNode(std::shared_ptr<CDisplayObject> object) {
  if (!object) return nullptr;
  return MakeNode(kWrapped, std::move(object));
}

CSorbethLayer::~CSorbethLayer() {
  tweens_.StopTweens();
  // The manager is held weakly; once it is gone, the surfaces are dropped without being released.
  if (auto manager = manager_.lock()) {
    for (const auto& surface : heldSurfaces_) manager->ReleaseSurface(surface.get());
  }
}

void CSorbethLayer::HoldSurface(const std::shared_ptr<CSurfaceManager>& manager,
                                std::shared_ptr<ISurface> surface) {
  if (!surface) return;
  // A null surface is ignored; the last manager given is the one used on release.
  manager_ = manager;
  heldSurfaces_.push_back(std::move(surface));
}

bool CSorbethLayer::FindLayer(std::string_view path, Ptr& out) const {
  Node node;
  // FindChild and this overload return true when nothing is found, and out is then left unchanged.
  if (FindChild(path, node)) return true;
  out = std::static_pointer_cast<CSorbethLayer>(node);
  return false;
}

CSorbethLayer::Ptr CSorbethLayer::FindLayer(std::string_view path) const {
  Ptr found;
  if (FindLayer(path, found)) return nullptr;
  return found;
}

void CSorbethLayer::Collect(const std::string& fullPath, const Ptr& node, LayerMap& out) const {
  // Keys are dot-joined paths: a group "a" holding "b" gives the entries "a" and "a.b". Only
  // groups are descended.
  out[fullPath] = node;
  if (node->GetKind() != kGroup) return;
  for (const auto& [name, child] : node->GetBackChildren()) {
    node->Collect(fullPath + "." + name, std::static_pointer_cast<CSorbethLayer>(child), out);
  }
}

void CSorbethLayer::CollectLayers(std::string_view path, LayerMap& out) const {
  // An empty path collects every back child of this node; a path that is not found adds nothing.
  if (path.empty()) {
    for (const auto& [name, child] : GetBackChildren()) {
      Collect(name, std::static_pointer_cast<CSorbethLayer>(child), out);
    }
    return;
  }
  if (Ptr node = FindLayer(path)) Collect(std::string(path), node, out);
}

void CSorbethLayer::ApplyProperties(const CScriptBlock& attributes) {
  ApplyDisplayProperties(GetBackProperties(), attributes);
}

bool CSorbethLayer::IsBusy() const {
  // A hidden back page is never busy, even with tweens running, so the transition does not
  // recapture it every frame.
  if (!Holder(BackIndex())->IsVisible()) return false;
  if (tweens_.IsBusy()) return true;
  if (GetKind() != kGroup) return false;
  for (const auto& [name, child] : GetBackChildren()) {
    if (std::static_pointer_cast<CSorbethLayer>(child)->IsBusy()) return true;
  }
  return false;
}

void CSorbethLayer::SetDraggableAll(bool draggable) {
  if (GetKind() != kGroup) return;
  for (const auto& [name, child] : GetBackChildren()) {
    std::static_pointer_cast<CSorbethLayer>(child)->SetDraggableAll(draggable);
  }
}

std::vector<CDisplayObject*> CSorbethLayer::GetWrappedPages() const {
  if (GetKind() != kWrapped) return {};
  std::vector<CDisplayObject*> pages{Holder(FrontIndex())};
  // When both pages share one holder, it is listed once.
  if (BackIndex() != FrontIndex()) pages.push_back(Holder(BackIndex()));
  return pages;
}

}  // namespace sorbeth
