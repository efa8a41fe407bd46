// Choosing the renderer at start-up: the hardware (OpenGL) renderer first unless the software
// renderer is forced, the software renderer always after it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "graphics/GraphicRenderer.h"
#include "graphics/SoftwareRenderer.h"

namespace sorbeth {

// Which renderers a game may use, from the command line and system.ini.
struct CRendererChoice {
  bool forceSoftware = false;
  // OpenGL was asked for by name: it is used even on a driver that rasterises in software.
  bool glRequested = false;
  // Why the software renderer is forced, or a note on a setting that was not understood.
  std::string reason;
};

// The command line decides before system.ini: "-fsr" forces the software renderer, "-renderer
// software" chooses it and "-renderer gl" asks for the OpenGL renderer even when system.ini
// forces software. Otherwise FORCE_SOFTWARE_RENDER=1 or RENDERER=software in system.ini force it,
// and RENDERER=gl asks for OpenGL.
// An unknown renderer name is ignored (tried as if absent) and named in the reason.
CRendererChoice ChooseRenderer(bool fsrSwitch, const std::string& rendererSwitch,
                               bool iniForceSoftware, const std::string& iniRenderer);

// An accelerated renderer with its surface factory.
struct CAcceleratedRenderer {
  std::shared_ptr<IGraphicRenderer> renderer;
  std::shared_ptr<ISurfaceFactory> surfaces;
};

struct CRendererMakers {
  // Makes the accelerated renderer, tried first unless the software renderer is forced; empty or
  // returning no renderer: none.
  std::function<CAcceleratedRenderer()> makeAccelerated;
  // Makes the layer factory of a renderer (the display tree's layers drawing through it).
  std::function<std::shared_ptr<ILayerFactory>(const std::shared_ptr<IGraphicRenderer>&)>
      makeLayerFactory;
};

struct CRendererSelection {
  std::shared_ptr<CGraphicRenderer> renderer;
  std::shared_ptr<CSoftwareRenderer> softwareRenderer;  // the software renderer, active or not
  bool software = false;  // the software renderer is active (or was forced)
  // Why the software renderer draws: the forcing setting, or the accelerated renderer's failure.
  std::string softwareReason;
};

// Builds the selector and initialises it for the window. `forceReason` names what forced the
// software renderer. Returns true when no renderer initialised.
bool SelectRenderer(bool forceSoftware, const std::string& forceReason, IRenderWindow& window,
                    const CRendererMakers& makers, CRendererSelection& out);

}  // namespace sorbeth
