// The screen context: the renderer, the factories, the image loaders and the surface cache, the
// layer tree with its root, the side layers and the screen layout. It is the engine's screen: it
// runs the per-frame update of the layer tree (hit tests, pointer events) and composes each frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "display/Layer.h"
#include "display/ScreenLayout.h"
#include "display/ScreenTransition.h"
#include "display/SorbethLayer.h"
#include "display/TweenBinding.h"
#include "engine/EngineServices.h"
#include "graphics/GraphicLoaders.h"
#include "graphics/RendererSelection.h"
#include "graphics/SurfaceManager.h"

namespace sorbeth {

class CSorbeth;

// The pointer position in client pixels (the input sampler); true when it is not known.
class IPointerInput {
 public:
  virtual ~IPointerInput() = default;
  virtual bool GetClientPointer(int& x, int& y) = 0;
};

struct CScreenSetup {
  IRenderWindow* window = nullptr;  // must outlive the context
  bool forceSoftware = false;       // the "fsr" switch or ini.ForceSoftwareRender
  // Adds an accelerated renderer before the software one (none on this platform yet).
  std::function<void(CGraphicRenderer&)> addAccelerated;
  IKeyStates* keys = nullptr;        // primary button (key 1); must outlive the context
  IPointerInput* pointer = nullptr;  // must outlive the context
  // Opens game files for the image loaders (the file layer: loose files and archives).
  std::shared_ptr<IImageFileSource> files;
  int logicalWidth = 800;  // 0: the back buffer's width
  int logicalHeight = 600;
  bool sideCut = false;
  std::string sidePicture;
  int64_t surfaceCacheSize = 0;

  // ini.Width, ini.Height, ini.SideCut, ini.SidePicture, ini.SurfaceCacheSize and
  // ini.ForceSoftwareRender (or `fsrSwitch`), with the file layer as image source.
  static CScreenSetup FromConfiguration(bool fsrSwitch);
};

// A message window as the target of layer tweens: its display object and the tweens bound to it.
struct CMessageWindowTweenTarget {
  std::shared_ptr<IDisplayObject> object;
  CTweenBinding* tweens = nullptr;
};

// What other subsystems add to the frame. Every hook may stay empty.
struct CScreenHooks {
  // While true, the layer tree gets no update (no pointer events during a transition).
  std::function<bool()> isTransitionRunning;
  // While true, nothing is drawn (a full-window video).
  std::function<bool()> isVideoPlaying;
  // The transition overlay, drawn over the layer tree while a transition runs.
  std::function<void(const CMatrix2D& screen)> drawTransitionOverlay;
  // UI controls and the message windows outside the layer tree, in name order.
  std::function<void(const CMatrix2D& screen)> updateControls;
  std::function<void(const CMatrix2D& screen)> drawControls;
  std::function<void(const CMatrix2D& screen)> updateMessageWindows;
  std::function<void(const CMatrix2D& screen)> drawMessageWindows;
  // The display object of the message window `name` (for `lyprop` with "~name"), or null.
  std::function<IDisplayObject*(const std::string& name)> findMessageWindow;
  // The message window `name` as a tween target (`lytween`, `lytweendel` and `/tweenset` with
  // "~name"); an empty object when there is no such window.
  std::function<CMessageWindowTweenTarget(const std::string& name)> findMessageWindowTweenTarget;
};

class CScreenContext : public IScreen {
 public:
  CScreenContext() = default;
  ~CScreenContext() override;
  CScreenContext(const CScreenContext&) = delete;
  CScreenContext& operator=(const CScreenContext&) = delete;

  // Selects the renderer for the window, builds the factories, loaders, surface cache, root and
  // side layers, and lays the screen out. True when no renderer initialised (GetLastError).
  bool Init(const CScreenSetup& setup);
  const std::string& GetLastError() const { return lastError_; }

  // --- IScreen --------------------------------------------------------------------------------
  void Update(uint32_t now) override;
  void Draw() override;
  void SetDraggableAll(bool draggable) override { root_->SetDraggableAll(draggable); }
  void FadeLayer(const std::string& id, bool fadeIn, int milliseconds) override;
  void ShowLayer(const std::string& id, bool visible) override;
  void ResetLayers() override;
  // Ends a running transition and flips the back page to the front.
  void Flip() override;
  // The transition overlay's opacity (the fade of a restart).
  void SetTopLayerAlpha(int alpha) override;
  void RegisterTags(CSorbeth& engine) override;

  // --- layout ---------------------------------------------------------------------------------
  // The window's client size changed: the software back buffer keeps its size, the layout is
  // computed again and the frame's place in the client area (GetPresentation) follows.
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
  const std::shared_ptr<CSurfaceManager>& GetSurfaceManager() const { return surfaces_; }
  const std::shared_ptr<CGraphicLoaders>& GetLoaders() const { return loaders_; }
  IGraphicRenderer& GetRenderer() { return *selection_.renderer; }
  const std::shared_ptr<CSoftwareRenderer>& GetSoftwareRenderer() const {
    return selection_.softwareRenderer;
  }
  bool IsSoftware() const { return selection_.software; }
  // The transition machinery (overlay, mask and rule surfaces); null before Init.
  CScreenTransition* GetTransition() const { return transition_.get(); }
  const std::shared_ptr<CScreenTransition>& SharedTransition() const { return transition_; }
  // The frame time of the last Update (ms).
  uint32_t Now() const { return now_; }
  CScreenHooks& Hooks() { return hooks_; }
  const CPointerState& GetPointerState() const { return pointer_; }
  // The screenshot held by `takess` for `savess`.
  CSurface& HeldScreenshot() { return heldScreenshot_; }
  ILayer& GetSideLayer(int index) const { return *sideLayers_[index]; }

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
  CScreenHooks hooks_;
  std::shared_ptr<CScreenTransition> transition_;
  CSurface heldScreenshot_;
  uint32_t now_ = 0;
  int framesDrawn_ = 0;
};

}  // namespace sorbeth
