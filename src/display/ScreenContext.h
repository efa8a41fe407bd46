// The screen context: the renderer, the factories, the image loaders and the surface cache, the
// layer tree with its root, the transition overlay, the side layers and the screen layout. Each
// frame it updates the layer tree (hit tests, pointer events) and composes the picture in parts
// (BeginFrame ... EndFrame), so that other subsystems can draw between them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "anim/TweenBinding.h"
#include "display/Layer.h"
#include "display/ScreenLayout.h"
#include "display/ScreenTransition.h"
#include "display/SorbethLayer.h"
#include "display/UIControlMap.h"
#include "graphics/GraphicLoaders.h"
#include "graphics/RendererSelection.h"
#include "graphics/SurfaceManager.h"
#include "platform/KeyStates.h"

namespace sorbeth {

// The pointer position in client pixels (the input sampler); true when it is not known.
class IPointerInput {
 public:
  virtual ~IPointerInput() = default;
  virtual bool GetClientPointer(int& x, int& y) = 0;
};

struct CScreenSetup {
  IRenderWindow* window = nullptr;  // must outlive the context
  // The software renderer only (ChooseRenderer), and what forced it.
  bool forceSoftware = false;
  std::string forceReason;
  // Makes the accelerated renderer tried before the software one (the OpenGL renderer).
  std::function<CAcceleratedRenderer()> makeAccelerated;
  IKeyStates* keys = nullptr;        // primary button (key 1); must outlive the context
  IPointerInput* pointer = nullptr;  // must outlive the context
  // Opens game files for the image loaders (the file layer: loose files and archives).
  std::shared_ptr<IImageFileSource> files;
  int logicalWidth = 800;  // 0: the back buffer's width
  int logicalHeight = 600;
  bool sideCut = false;
  std::string sidePicture;
  int64_t surfaceCacheSize = 0;

  // ini.Width, ini.Height, ini.SideCut, ini.SidePicture, ini.SurfaceCacheSize, the renderer
  // choice of ini.ForceSoftwareRender and ini.Renderer with the "fsr" and "renderer" switches
  // (ChooseRenderer), the OpenGL renderer as accelerated renderer, and the file layer as image
  // source.
  static CScreenSetup FromConfiguration(bool fsrSwitch, const std::string& rendererSwitch = "");
};

class CScreenContext {
 public:
  CScreenContext() = default;
  ~CScreenContext();
  CScreenContext(const CScreenContext&) = delete;
  CScreenContext& operator=(const CScreenContext&) = delete;

  // Selects the renderer for the window, builds the factories, loaders, surface cache, root and
  // side layers, and lays the screen out. True when no renderer initialised (GetLastError).
  bool Init(const CScreenSetup& setup);
  const std::string& GetLastError() const { return lastError_; }

  // --- the frame -----------------------------------------------------------------------------
  // Samples the pointer and, unless a transition runs, updates the layer tree (pointer events).
  void Update(uint32_t now);
  // The parts of a drawn frame, in this order; Draw does them all.
  void BeginFrame();
  void DrawLayerTree();
  void DrawTransitionOverlay();  // only while a transition runs
  void DrawSideLayers();
  void EndFrame();
  void Draw();
  bool IsTransitionRunning() const { return transition_ && transition_->IsRunning(); }

  // --- what the engine's waits and the tags ask ----------------------------------------------
  void SetDraggableAll(bool draggable) { root_->SetDraggableAll(draggable); }
  void FadeLayer(const std::string& id, bool fadeIn, int milliseconds);
  void ShowLayer(const std::string& id, bool visible);
  // Replaces the root layer by a new empty one and destroys every named layer (boot).
  void ResetLayers();
  // Ends a running transition and flips the back page to the front.
  void Flip();
  // The transition overlay's opacity (the fade of a restart).
  void SetTopLayerAlpha(int alpha);

  // --- layout ---------------------------------------------------------------------------------
  // The window's client size changed: the hardware renderer takes the new size as back-buffer
  // size, the software back buffer keeps its size; the layout is computed again, the frame's place
  // in the client area (GetPresentation) follows, and a running transition renders its overlay
  // again.
  void Relayout();
  const CScreenLayout& GetLayout() const { return layout_; }
  const CMatrix2D& GetScreenMatrix() const { return layout_.screenMatrix; }
  // Where the window shows the back buffer inside its client area.
  const CPresentation& GetPresentation() const { return presentation_; }
  // Called with the input sampler's pointer scale and offsets after every layout.
  void SetPointerMappingCallback(std::function<void(const CPointerMapping&)> callback);
  const CPointerMapping& GetPointerMapping() const { return pointerMapping_; }
  int GetLogicalWidth() const { return logicalWidth_; }
  int GetLogicalHeight() const { return logicalHeight_; }

  // --- the layer tree and the things the tags use --------------------------------------------
  const CSorbethLayer::Ptr& GetRoot() const { return root_; }
  // The node at a "."-joined path (back page), or null.
  CSorbethLayer::Ptr FindLayer(const std::string& id) const { return root_->FindLayer(id); }
  ILayerFactory& GetLayerFactory() { return *layerFactory_; }
  ISurfaceFactory& GetSurfaceFactory() { return *surfaceFactory_; }
  // The factories for objects that keep them (the text of message layers).
  const std::shared_ptr<ILayerFactory>& SharedLayerFactory() const { return layerFactory_; }
  const std::shared_ptr<ISurfaceFactory>& SharedSurfaceFactory() const { return surfaceFactory_; }
  const std::shared_ptr<CSurfaceManager>& GetSurfaceManager() const { return surfaces_; }
  const std::shared_ptr<CGraphicLoaders>& GetLoaders() const { return loaders_; }
  IGraphicRenderer& GetRenderer() { return *selection_.renderer; }
  const std::shared_ptr<CSoftwareRenderer>& GetSoftwareRenderer() const {
    return selection_.softwareRenderer;
  }
  bool IsSoftware() const { return selection_.software; }
  // Why the software renderer draws (empty when the hardware renderer does).
  const std::string& SoftwareReason() const { return selection_.softwareReason; }
  // The transition machinery (overlay, mask and rule surfaces); null before Init.
  CScreenTransition* GetTransition() const { return transition_.get(); }
  const std::shared_ptr<CScreenTransition>& SharedTransition() const { return transition_; }
  // The frame time of the last Update (ms).
  uint32_t Now() const { return now_; }
  const CPointerState& GetPointerState() const { return pointer_; }
  // The screenshot held by `takess` for `savess`.
  CSurface& HeldScreenshot() { return heldScreenshot_; }
  ILayer& GetSideLayer(int index) const { return *sideLayers_[index]; }
  // The UI controls (sliders), which the UI module updates and draws after the layer tree.
  CUIControlMap& Controls() { return controls_; }

 private:
  void Layout();
  void TileSidePicture();
  void SamplePointer();

  CScreenSetup setup_;
  std::string lastError_;
  CRendererSelection selection_;
  std::shared_ptr<ILayerFactory> layerFactory_;
  std::shared_ptr<ISurfaceFactory> surfaceFactory_;
  std::shared_ptr<CGraphicLoaders> loaders_;
  std::shared_ptr<CSurfaceManager> surfaces_;
  CSorbethLayer::Ptr root_ = CSorbethLayer::MakeGroupNode();
  std::shared_ptr<ILayer> sideLayers_[2];
  std::shared_ptr<ISurface> sideCanvas_;
  CSurface sidePicture_;
  int logicalWidth_ = 0;
  int logicalHeight_ = 0;
  CScreenLayout layout_;
  CPresentation presentation_;
  CPointerMapping pointerMapping_;
  std::function<void(const CPointerMapping&)> pointerMappingCallback_;
  CPointerState pointer_;
  std::shared_ptr<CScreenTransition> transition_;
  CSurface heldScreenshot_;
  CUIControlMap controls_;
  uint32_t now_ = 0;
  int framesDrawn_ = 0;
  int rendererResets_ = 0;  // the renderer's reset count at the last frame
};

}  // namespace sorbeth
