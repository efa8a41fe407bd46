#include "graphics/RendererSelection.h"

namespace sorbeth {

bool SelectRenderer(bool forceSoftware, IRenderWindow& window, const CRendererMakers& makers,
                    CRendererSelection& out) {
  out = CRendererSelection{};
  out.renderer = std::make_shared<CGraphicRenderer>();
  if (!forceSoftware && makers.addAccelerated) makers.addAccelerated(*out.renderer);
  out.softwareRenderer = std::make_shared<CSoftwareRenderer>();
  std::shared_ptr<ILayerFactory> layerFactory;
  if (makers.makeSoftwareLayerFactory)
    layerFactory = makers.makeSoftwareLayerFactory(out.softwareRenderer);
  out.renderer->AddRenderer(out.softwareRenderer, layerFactory,
                            std::make_shared<CSurfaceFactory>());
  if (out.renderer->Init(window)) return true;
  out.software = forceSoftware || out.renderer->GetActiveRenderer() == out.softwareRenderer;
  return false;
}

}  // namespace sorbeth
