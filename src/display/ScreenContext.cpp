/*
 * Owns the drawing side of the screen. Init picks a renderer for the window, then builds the layer
 * and surface factories, the PNG and JPEG loaders, the surface cache, two side layers over one
 * shared canvas and the transition overlay, and lays the screen out. Layout derives the
 * logical-to-back-buffer matrix, the side margins, the frame's place in the client area and the
 * pointer mapping; Relayout runs it again. Each tick, Update samples the pointer into pointer_,
 * which the layer factories read through its address, and updates the root. Draw then composes the
 * frame from BeginFrame to EndFrame. Methods returning bool return true on failure.
 */
#include "display/ScreenContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/Tween.h"
#include "anim/TweenBinding.h"
#include "base/DynamicVariables.h"
#include "base/Log.h"
#include "graphics/Jpg.h"
#include "graphics/PackFileImageSource.h"
#include "graphics/Png.h"
#include "graphics/gl/GlRenderer.h"

namespace sorbeth {

// Fills a setup from the ini settings; window, keys and pointer stay null, and the caller sets
// them before Init.
CScreenSetup CScreenSetup::FromConfiguration(bool fsrSwitch, const std::string& rendererSwitch) {
  const CDynamicVariables& config = CDynamicVariables::Instance();
  CScreenSetup setup;
  const CRendererChoice choice =
      ChooseRenderer(fsrSwitch, rendererSwitch, config.GetBool("ini.ForceSoftwareRender"),
                     config.GetString("ini.Renderer"));
  setup.forceSoftware = choice.forceSoftware;
  setup.forceReason = choice.reason;
  CGlRendererOptions gl;
  gl.allowSoftwareRasteriser = choice.glRequested;
  // The options are captured by value, so the renderer is only made when SelectRenderer tries it.
  setup.makeAccelerated = [gl] { return MakeGlRenderer(gl); };
  setup.files = std::make_shared<CPackFileImageSource>();
  setup.logicalWidth = config.GetInt("ini.Width");
  setup.logicalHeight = config.GetInt("ini.Height");
  setup.sideCut = config.GetBool("ini.SideCut");
  setup.sidePicture = config.GetString("ini.SidePicture");
  setup.surfaceCacheSize = config.GetInt("ini.SurfaceCacheSize");
  return setup;
}

CScreenContext::~CScreenContext() {
  // Nodes give their images back to the surface manager while it still exists.
  root_.reset();
}

bool CScreenContext::Init(const CScreenSetup& setup) {
  setup_ = setup;
  if (!setup.window) {
    lastError_ = "No window to draw into.";
    // Nothing is built in this case: the factories, loaders, surface cache and transition stay
    // null.
    return true;
  }
  CRendererMakers makers;
  makers.makeAccelerated = setup.makeAccelerated;
  // The layer factories keep this address. The context cannot be copied, so the address stays
  // valid, and SamplePointer refreshes the state behind it on each Update.
  const CPointerState* pointer = &pointer_;
  makers.makeLayerFactory = [pointer](const std::shared_ptr<IGraphicRenderer>& renderer) {
    return std::make_shared<CLayerFactory>(renderer, pointer);
  };
  if (SelectRenderer(setup.forceSoftware, setup.forceReason, *setup.window, makers, selection_)) {
    // The renderer's own message when one was made, otherwise empty.
    lastError_ = selection_.renderer ? selection_.renderer->GetLastError() : "";
    return true;
  }
  // One line says why the picture is drawn in software (the hardware renderer names itself).
  if (selection_.software) {
    Log(setup.forceSoftware ? 3 : 2, "software renderer: %s", Utf8Text{selection_.softwareReason});
  } else if (!setup.forceReason.empty()) {
    Log(2, "renderer: %s", Utf8Text{setup.forceReason});  // a setting that was not understood
  }
  layerFactory_ = selection_.renderer->GetLayerFactory();
  surfaceFactory_ = selection_.renderer->GetSurfaceFactory();

  loaders_ = std::make_shared<CGraphicLoaders>(
      setup.files ? setup.files : std::make_shared<CPackFileImageSource>());
  loaders_->AddLoader(std::make_shared<CPng>());
  loaders_->AddLoader(std::make_shared<CJpg>());
  surfaces_ = std::make_shared<CSurfaceManager>(surfaceFactory_, loaders_,
                                                std::max<int64_t>(0, setup.surfaceCacheSize));

  // 0 in the setup means the back buffer's size; for example, logicalWidth 0 on a 1024-wide back
  // buffer gives 1024.
  logicalWidth_ = setup.logicalWidth != 0 ? setup.logicalWidth : selection_.renderer->GetWidth();
  logicalHeight_ =
      setup.logicalHeight != 0 ? setup.logicalHeight : selection_.renderer->GetHeight();

  // One canvas serves both side layers; Layout sizes and fills it.
  sideCanvas_ = surfaceFactory_->Create();
  for (auto& side : sideLayers_) {
    side = layerFactory_->Create();
    side->SetImage(sideCanvas_);
  }
  // A picture that cannot be loaded leaves the margins as the canvas was initialised (black).
  if (!setup.sidePicture.empty() && loaders_->LoadFile(&sidePicture_, setup.sidePicture)) {
    Log(1, "SIDE_PICTURE %s cannot be loaded (no such picture, or not a PNG or JPEG): the side "
           "margins stay black", setup.sidePicture);
  }

  // The overlay, mask and rule surfaces take the logical size, because the overlay is drawn
  // through the screen matrix like the tree.
  transition_ = std::make_shared<CScreenTransition>(
      *selection_.renderer, *layerFactory_, *surfaceFactory_, logicalWidth_, logicalHeight_);
  // The transition exists by now, so ResetLayers also ends it; Layout needs the renderer, side
  // layers and canvas built above.
  ResetLayers();
  Layout();
  return false;
}

void CScreenContext::Relayout() {
  // ChangeMode returns true on failure; the layout is still computed from whatever size the
  // renderer then reports.
  if (selection_.renderer && selection_.renderer->ChangeMode(ISurface::PIXEL_X8R8G8B8, true)) {
    Log(1, "the window's new size cannot be drawn: %s",
        Utf8Text{selection_.renderer->GetLastError()});
  }
  Layout();
  // The overlay is rendered again in the new layout (a hardware device loses it).
  if (transition_) transition_->RequestRecapture();
}

void CScreenContext::Flip() {
  // The transition ends first, so the overlay is no longer drawn over the flipped front page.
  if (transition_) transition_->End();
  root_->Flip();
}

void CScreenContext::SetTopLayerAlpha(int alpha) {
  if (transition_) transition_->SetTopLayerAlpha(alpha);
}

void CScreenContext::SetPointerMappingCallback(
    std::function<void(const CPointerMapping&)> callback) {
  pointerMappingCallback_ = std::move(callback);
  // Called at once with the current mapping, so a subscriber set after Init need not wait for the
  // next layout.
  if (pointerMappingCallback_) pointerMappingCallback_(pointerMapping_);
}

void CScreenContext::Layout() {
  IGraphicRenderer& renderer = *selection_.renderer;
  const int width = renderer.GetWidth(), height = renderer.GetHeight();
  layout_ = ComputeScreenLayout(width, height, logicalWidth_, logicalHeight_, setup_.sideCut);
  for (auto& side : sideLayers_) side->SetVisible(layout_.sidesVisible);
  if (layout_.sidesVisible) {
    // The canvas is re-initialised on every layout because the margin size follows the back
    // buffer. For example, a 1024x600 back buffer with an 800x600 logical screen gives a 112x600
    // canvas, with the second side at x 912.
    sideCanvas_->Init(layout_.sideWidth, layout_.sideHeight, ISurface::PIXEL_X8R8G8B8, 0);
    sideCanvas_->Clear();
    TileSidePicture();
    sideLayers_[0]->SetLeft(0);
    sideLayers_[0]->SetTop(0);
    sideLayers_[1]->SetLeft(layout_.secondSideLeft);
    sideLayers_[1]->SetTop(layout_.secondSideTop);
  }
  // When frame and client sizes are equal, the scale stays 1 and the offsets 0.
  presentation_ = ComputePresentation(width, height, setup_.window->GetClientWidth(),
                                      setup_.window->GetClientHeight());
  pointerMapping_ = ComputePointerMapping(layout_, presentation_);
  if (pointerMappingCallback_) pointerMappingCallback_(pointerMapping_);
}

void CScreenContext::TileSidePicture() {
  ISurface& canvas = *sideCanvas_;
  const int pictureHeight = sidePicture_.GetHeight();
  const size_t rowBytes =
      static_cast<size_t>(sidePicture_.GetWidth()) * sidePicture_.GetBytesPerPixel();
  const size_t canvasBytes = static_cast<size_t>(canvas.GetWidth()) * canvas.GetBytesPerPixel();
  // An empty or unloaded picture leaves the cleared canvas as it is.
  if (pictureHeight <= 0 || rowBytes == 0 || !sidePicture_.GetLine(0)) return;
  canvas.Lock();
  // Picture rows repeat down the canvas: j wraps to 0 after the picture's last row.
  for (int i = 0, j = 0; i < canvas.GetHeight(); ++i, j = (j + 1) % pictureHeight) {
    uint8_t* dst = canvas.GetLine(i);
    const uint8_t* src = sidePicture_.GetLine(j);
    if (!dst || !src) continue;
    // Each canvas row is filled with copies of the picture row, with the last copy cut short; for
    // example, 448 canvas bytes from 200-byte rows copy 200, 200 and 48 bytes.
    for (size_t filled = 0; filled < canvasBytes; filled += rowBytes) {
      std::memcpy(dst + filled, src, std::min(rowBytes, canvasBytes - filled));
    }
  }
  canvas.Unlock();
}

void CScreenContext::SamplePointer() {
  int x = 0, y = 0;
  // GetClientPointer returns true when the position is not known; that case, like having no
  // pointer input, gives (-1, -1).
  if (setup_.pointer && !setup_.pointer->GetClientPointer(x, y)) {
    // Client pixels to back-buffer pixels (the frame may be shown scaled in the client area).
    const float scale = presentation_.scale > 0 ? presentation_.scale : 1;
    // Flooring, not truncating, keeps points left of the frame negative: client x 49, presentation
    // x 50 and scale 2 give floor(-0.5) = -1, not 0.
    pointer_.x = static_cast<int>(std::floor((static_cast<float>(x - presentation_.x)) / scale));
    pointer_.y = static_cast<int>(std::floor((static_cast<float>(y - presentation_.y)) / scale));
  } else {
    pointer_.x = pointer_.y = -1;
  }
  // Key 1 is the primary button; without key states it reads as neither triggered nor down.
  pointer_.triggered = setup_.keys && setup_.keys->IsTriggered(1);
  pointer_.down = setup_.keys && setup_.keys->IsDown(1);
}

void CScreenContext::Update(uint32_t now) {
  now_ = now;
  SamplePointer();
  // While a transition runs the tree gets no update, so pointer events do not reach it.
  if (IsTransitionRunning()) return;
  // Keep the tree alive while pointer handlers run (a handler may reach the tags).
  const CSorbethLayer::Ptr root = root_;
  root->Update(layout_.screenMatrix, 255);
}

void CScreenContext::BeginFrame() {
  if (!selection_.renderer) return;
  IGraphicRenderer& renderer = *selection_.renderer;
  renderer.RenderStart();
  // A device reset lost the overlay's pixels: a running transition renders the back page again.
  if (renderer.GetResetCount() != rendererResets_) {
    rendererResets_ = renderer.GetResetCount();
    if (transition_) transition_->RequestRecapture();
  }
  // Scenarios cover the screen with a background layer, so a frame is drawn over the last one,
  // except at start-up and while the tree is empty.
  if (framesDrawn_ < 2 || root_->GetFrontChildren().empty()) renderer.Clear();
}

void CScreenContext::DrawLayerTree() {
  if (!selection_.renderer) return;
  root_->Draw(layout_.screenMatrix, 255);
}

void CScreenContext::DrawTransitionOverlay() {
  if (!selection_.renderer || !IsTransitionRunning()) return;
  const CSorbethLayer::Ptr root = root_;
  // The overlay shows the back page of the same root whose front page was just drawn.
  transition_->Draw(layout_.screenMatrix, *root);
}

void CScreenContext::DrawSideLayers() {
  if (!selection_.renderer) return;
  const CMatrix2D identity;
  // Side positions are in back-buffer pixels, so the identity matrix is used; they are drawn last,
  // over anything the logical screen put in the margins.
  for (auto& side : sideLayers_) side->Draw(identity, 255);
}

void CScreenContext::EndFrame() {
  if (!selection_.renderer) return;
  selection_.renderer->RenderEnd();
  if (framesDrawn_ < 2) ++framesDrawn_;
}

void CScreenContext::Draw() {
  // The order sets the stacking: the front page, then the back-page overlay, then the side margins
  // on top.
  BeginFrame();
  DrawLayerTree();
  DrawTransitionOverlay();
  DrawSideLayers();
  EndFrame();
}

void CScreenContext::FadeLayer(const std::string& id, bool fadeIn, int milliseconds) {
  CSorbethLayer::Ptr node = FindLayer(id);
  if (!node) return;
  // The tween starts from the current alpha, so a fade begun halfway continues from there; an
  // unknown id does nothing.
  auto fade = std::make_unique<TTween<int>>(MakePropertySetter<CSorbethLayer>(node, kTweenAlpha),
                                            node->GetAlpha(), fadeIn ? 255 : 0, milliseconds);
  node->AddTween(RegisterTween(std::move(fade)));
}

void CScreenContext::ShowLayer(const std::string& id, bool visible) {
  if (CSorbethLayer::Ptr node = FindLayer(id)) node->SetVisible(visible);
}

void CScreenContext::ResetLayers() {
  // The old root goes, with its named layers, unless something else still holds it.
  root_ = CSorbethLayer::MakeGroupNode();
  // A transition of the old tree ends with it; there is nothing left to flip.
  if (transition_) transition_->End();
}

}  // namespace sorbeth
