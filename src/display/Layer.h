// Image layers: a display object that shows an image (optionally with a mask), can be hit by the
// pointer and fires pointer events (click, rollover, rollout, drag start, drag, drop).
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "display/DisplayObject.h"
#include "graphics/GraphicRenderer.h"
#include "graphics/Surface.h"

namespace sorbeth {

// The pointer as the layers see it during one frame's update: its position in back-buffer pixels
// (the space the world matrices map to) and the primary button. The screen context fills it
// once per frame.
struct CPointerState {
  int x = -1;
  int y = -1;
  bool triggered = false;  // the primary button went down this frame
  bool down = false;       // the primary button is held
};

enum LayerEvent : int {
  kLayerClick = 0,
  kLayerRollover,
  kLayerRollout,
  kLayerDragStart,
  kLayerDrag,
  kLayerDrop,
  kLayerEventCount,
};

using LayerHandler = std::function<void()>;

class ILayer : public virtual IDisplayObject {
 public:
  virtual std::shared_ptr<ISurface> GetImage() const = 0;
  virtual std::shared_ptr<ISurface> GetMask() const = 0;
  virtual int GetClickableThreshold() const = 0;
  virtual bool IsDraggable() const = 0;
  virtual const LayerHandler& GetHandler(LayerEvent event) const = 0;
  virtual void SetImage(std::shared_ptr<ISurface> image) = 0;
  virtual void SetMask(std::shared_ptr<ISurface> mask) = 0;
  virtual void SetClickableThreshold(int threshold) = 0;
  virtual void SetDraggable(bool draggable) = 0;
  virtual void SetHandler(LayerEvent event, LayerHandler handler) = 0;
  virtual void ClearHandler(LayerEvent event) = 0;
  // Starts a drag as if the pointer had been pressed on the layer (only when draggable).
  virtual void BeginDrag() = 0;
};

// The image layer of the display tree. It draws through the renderer that made it, with a drawer
// of its own (the software painter or the hardware renderer's layer), which may keep what it
// prepared while nothing changes.
class CLayer : public CDisplayObject, public ILayer {
 public:
  CLayer(std::shared_ptr<IGraphicRenderer> renderer, const CPointerState* pointer);

  std::shared_ptr<CDisplayObject> Clone(bool copyProperties) const override;

  // The clip size when both clip dimensions are set, else the image size; 0 without an image.
  int GetWidth() const override;
  int GetHeight() const override;

  std::shared_ptr<ISurface> GetImage() const override { return image_; }
  std::shared_ptr<ISurface> GetMask() const override { return mask_; }
  int GetClickableThreshold() const override { return clickableThreshold_; }
  bool IsDraggable() const override { return draggable_; }
  const LayerHandler& GetHandler(LayerEvent event) const override { return handlers_[event]; }
  void SetImage(std::shared_ptr<ISurface> image) override;
  void SetMask(std::shared_ptr<ISurface> mask) override;
  void SetClickableThreshold(int threshold) override { clickableThreshold_ = threshold; }
  void SetDraggable(bool draggable) override { draggable_ = draggable; }
  void SetHandler(LayerEvent event, LayerHandler handler) override;
  void ClearHandler(LayerEvent event) override { handlers_[event] = nullptr; }
  void BeginDrag() override;

  int GetColorKey() const { return colorKey_; }
  void SetColorKey(int key) { colorKey_ = key; }
  // Whether the pointer (as last sampled) lies on a counted pixel of the layer.
  bool HitTest();
  bool IsDragging() const { return dragAnchor_.GetX() != -1 || dragAnchor_.GetY() != -1; }

 protected:
  void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
  void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

 private:
  bool HasAnyHandler() const;
  void Fire(LayerEvent event);
  void UpdateDrag();

  std::shared_ptr<IGraphicRenderer> renderer_;
  std::unique_ptr<ILayerDrawer> drawer_;
  std::shared_ptr<ISurface> image_;
  std::shared_ptr<ISurface> mask_;
  const CPointerState* pointer_;
  int colorKey_ = 0;
  int clickableThreshold_ = 0;
  bool draggable_ = false;
  std::array<LayerHandler, kLayerEventCount> handlers_;
  CMatrix2D inverse_;
  CMatrix2D inverseOf_;  // the world matrix inverse_ was computed from
  bool inverseReady_ = false;
  bool wasOver_ = false;
  CPoint dragAnchor_{-1, -1};
  CPoint dragStart_{-1, -1};
};

// Makes layers bound to one renderer (the software or the hardware one) and the screen's pointer
// state.
class CLayerFactory : public ILayerFactory {
 public:
  CLayerFactory(std::shared_ptr<IGraphicRenderer> renderer, const CPointerState* pointer)
      : renderer_(std::move(renderer)), pointer_(pointer) {}
  std::shared_ptr<ILayer> Create() override {
    return std::make_shared<CLayer>(renderer_, pointer_);
  }

 private:
  std::shared_ptr<IGraphicRenderer> renderer_;
  const CPointerState* pointer_;
};

}  // namespace sorbeth
