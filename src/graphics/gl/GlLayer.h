// The hardware renderer's layer: draws one layer of the display tree into the renderer's current
// target with a layer program (gl/GlPrograms.h), choosing it by blend rule, image and mask format
// and transform. A draw the device cannot do (see CGlRenderer) goes to the layer's software
// painter on a read-back copy of the part of the target it covers.
#pragma once

#include <memory>

#include "graphics/GraphicRenderer.h"
#include "graphics/LayerPainter.h"
#include "graphics/gl/GlRenderer.h"

namespace sorbeth {

class CGlLayer : public ILayerDrawer {
 public:
  explicit CGlLayer(std::shared_ptr<CGlRenderer> renderer) : renderer_(std::move(renderer)) {}
  void Draw(const CLayerDrawInfo& info) override;

 private:
  // The part of the target the draw may change: [x0, x1) x [y0, y1); `geometry` is filled for a
  // transformed draw. False when it covers nothing.
  struct CCover {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool transformed = false;
    CLayerGeometry geometry;
  };
  static bool Cover(const CLayerSource& source, const CGlTarget& target, CCover& out);
  // True when the device cannot draw it (the software painter then does).
  bool DrawOnDevice(const CLayerSource& source, const CGlTarget& target, const CCover& cover);
  void DrawInSoftware(const CLayerDrawInfo& info, const CLayerSource& source,
                      const CGlTarget& target, const CCover& cover);

  std::shared_ptr<CGlRenderer> renderer_;
  CLayerPainter painter_;
  CSurface region_;  // the read-back part of the target a software draw paints
};

}  // namespace sorbeth
