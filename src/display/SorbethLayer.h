// The engine's layer-tree node: a two-page node with the tweens bound to it and the images it
// took from the surface cache, which it gives back when it is destroyed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/TweenBinding.h"
#include "display/ProgressiveLayerSet.h"
#include "graphics/SurfaceManager.h"

namespace sorbeth {

class CScriptBlock;

class CSorbethLayer : public CProgressiveLayerSet {
 public:
  using Ptr = std::shared_ptr<CSorbethLayer>;
  using LayerMap = std::map<std::string, Ptr>;

  // An empty group (the root, and path prefixes made on demand).
  static Ptr MakeGroupNode();
  // An image-layer node around `layer` (a layer of the layer factory, which is also a
  // CDisplayObject).
  static Ptr MakeImageNode(const std::shared_ptr<ILayer>& layer);
  // A node around a wrapped display object (a frame animation, a message window).
  static Ptr MakeWrappedNode(std::shared_ptr<CDisplayObject> object);

  ~CSorbethLayer() override;

  // Lookup of a path below this node; true when not found.
  bool FindLayer(std::string_view path, Ptr& out) const;
  Ptr FindLayer(std::string_view path) const;
  // The node at `path` (every child when `path` is empty) under its full path, and for groups
  // all their descendants, into `out`.
  void CollectLayers(std::string_view path, LayerMap& out) const;
  // The display-property attributes of a layer tag, written through the back page.
  void ApplyProperties(const CScriptBlock& attributes);

  void AddTween(TweenHandle handle) { tweens_.AddTween(handle); }
  void StopTweens() { tweens_.StopTweens(); }
  void FinishTweens() { tweens_.FinishTweens(); }
  // False when the back page is invisible; otherwise true while a bound tween runs or, for a
  // group, while a back-page child is busy.
  bool IsBusy() const;
  // A group passes the call to every back-page child; other nodes keep their setting.
  virtual void SetDraggableAll(bool draggable);

  // The node gives `surface` back to `manager` once when it is destroyed (images and masks that
  // the tag creating the node took from the cache).
  void HoldSurface(const std::shared_ptr<CSurfaceManager>& manager,
                   std::shared_ptr<ISurface> surface);
  // The wrapped display object of the front page (kind 1), else null.
  CDisplayObject* GetWrapped() const { return GetKind() == kWrapped ? &Front() : nullptr; }
  // The wrapped objects of both pages (one when they are joined).
  std::vector<CDisplayObject*> GetWrappedPages() const;

 protected:
  using CProgressiveLayerSet::CProgressiveLayerSet;
  Node MakeGroup() const override { return MakeGroupNode(); }

 private:
  void Collect(const std::string& fullPath, const Ptr& node, LayerMap& out) const;

  CTweenBinding tweens_;
  std::weak_ptr<CSurfaceManager> manager_;
  std::vector<std::shared_ptr<ISurface>> heldSurfaces_;
};

}  // namespace sorbeth
