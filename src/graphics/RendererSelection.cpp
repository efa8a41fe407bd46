/*
 * Turns start-up settings into a renderer choice and builds the renderer selector. ChooseRenderer
 * ranks the command-line switches above system.ini and collects notes on names it does not
 * recognise. SelectRenderer takes a force flag and reason, registers any accelerated renderer
 * ahead of the software one, and initialises the selector against the window.
 */
#include "graphics/RendererSelection.h"

#include <algorithm>
#include <cctype>

namespace sorbeth {

namespace {

std::string Lower(std::string text) {
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

CRendererChoice ChooseRenderer(bool fsrSwitch, const std::string& rendererSwitch,
                               bool iniForceSoftware, const std::string& iniRenderer) {
  CRendererChoice choice;
  std::string unknown;
  if (fsrSwitch) {
    choice.forceSoftware = true;
    choice.reason = "the -fsr switch";
    return choice;
  }
  const std::string wanted = Lower(rendererSwitch);
  if (wanted == "software") {
    choice.forceSoftware = true;
    choice.reason = "the -renderer software switch";
    return choice;
  }
  if (wanted == "gl") {
    choice.glRequested = true;
    return choice;
  }
  // For example, "-renderer vulkan" with RENDERER=software yields "RENDERER=software in
  // system.ini; unknown -renderer vulkan ignored".
  if (!wanted.empty()) unknown = "unknown -renderer " + rendererSwitch + " ignored";
  const std::string configured = Lower(iniRenderer);
  if (iniForceSoftware || configured == "software") {
    choice.forceSoftware = true;
    choice.reason = iniForceSoftware ? "FORCE_SOFTWARE_RENDER in system.ini"
                                     : "RENDERER=software in system.ini";
  } else if (configured == "gl") {
    choice.glRequested = true;
  } else if (!configured.empty()) {
    unknown +=
        std::string(unknown.empty() ? "" : "; ") + "unknown RENDERER=" + iniRenderer + " ignored";
  }
  // Notes on unknown names are appended after any force reason, joined by "; ".
  if (!unknown.empty()) choice.reason += std::string(choice.reason.empty() ? "" : "; ") + unknown;
  return choice;
}

bool SelectRenderer(bool forceSoftware, const std::string& forceReason, IRenderWindow& window,
                    const CRendererMakers& makers, CRendererSelection& out) {
  out = CRendererSelection{};
  out.renderer = std::make_shared<CGraphicRenderer>();
  // Without a layer-factory maker, each renderer is added with a null factory.
  auto layerFactory = [&](const std::shared_ptr<IGraphicRenderer>& renderer) {
    return makers.makeLayerFactory ? makers.makeLayerFactory(renderer) : nullptr;
  };
  CAcceleratedRenderer accelerated;
  // The accelerated renderer is only made when software is not forced; if none results, only the
  // software renderer is registered.
  if (!forceSoftware && makers.makeAccelerated) accelerated = makers.makeAccelerated();
  if (accelerated.renderer) {
    out.renderer->AddRenderer(accelerated.renderer, layerFactory(accelerated.renderer),
                              accelerated.surfaces);
  }
  out.softwareRenderer = std::make_shared<CSoftwareRenderer>();
  // The software renderer is always registered last, after any accelerated one.
  out.renderer->AddRenderer(out.softwareRenderer, layerFactory(out.softwareRenderer),
                            std::make_shared<CSurfaceFactory>());
  if (out.renderer->Init(window)) return true;
  // Software is reported when it was forced or when the selector ended with it active.
  out.software = forceSoftware || out.renderer->GetActiveRenderer() == out.softwareRenderer;
  if (forceSoftware) {
    out.softwareReason = forceReason.empty() ? "forced" : forceReason;
  } else if (out.software) {
    // The reason comes from the accelerated renderer's last error, or notes that none was made.
    out.softwareReason = accelerated.renderer ? accelerated.renderer->GetLastError()
                                              : "no accelerated renderer on this platform";
  }
  return false;
}

}  // namespace sorbeth
