// Choosing the renderer at start-up.
#pragma once

#include <functional>
#include <memory>

#include "graphics/GraphicRenderer.h"
#include "graphics/SoftwareRenderer.h"

namespace sorbeth {

struct CRendererMakers {
  // Adds the accelerated renderer with its layer and surface factories (tried first unless the
  // software renderer is forced). Empty while this platform has none.
  std::function<void(CGraphicRenderer&)> addAccelerated;
  // Makes the software layer factory (the display tree's software layers) for the renderer.
  std::function<std::shared_ptr<ILayerFactory>(const std::shared_ptr<CSoftwareRenderer>&)>
      makeSoftwareLayerFactory;
};

struct CRendererSelection {
  std::shared_ptr<CGraphicRenderer> renderer;
  std::shared_ptr<CSoftwareRenderer> softwareRenderer;  // the software renderer, active or not
  bool software = false;  // the software renderer is active (or was forced)
};

// Builds the selector (accelerated renderer first unless forced, the software renderer always
// after it) and initialises it for the window. Returns true when no renderer initialised.
bool SelectRenderer(bool forceSoftware, IRenderWindow& window, const CRendererMakers& makers,
                    CRendererSelection& out);

}  // namespace sorbeth
