// The hardware renderer: OpenGL 3.3 core, or OpenGL ES 2.0 where that is all there is, on a
// context the window makes (platform/GlContext.h).
//
// It composes each frame in a texture of the client size (the back buffer), which RenderEnd shows
// in the window with vertical sync and CaptureScreen reads back; render-target surfaces are
// textures as well. Layers draw with shader programs that compute the software renderer's
// integer blend rules and its 16.16 bilinear sampling (gl/GlPrograms.h), reading the destination
// from the target itself (texture barrier) or from a copy of it, so that its pictures equal the
// software renderer's. A draw the device cannot do (a surface above the texture limit, a surface
// of another renderer, a texture drawn onto itself) falls back to the software painter for that
// draw: the covered part of the target is read back, painted and uploaded again.
//
// A lost context (a robust context's reset status, or LoseContext) is made again at the next
// RenderStart: surfaces upload their memory copies again, the back buffer starts black, and
// GetResetCount tells the screen to draw what it kept in render targets again. While no context
// can be made, frames are skipped and the game keeps running.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicRenderer.h"
#include "graphics/RendererSelection.h"

namespace sorbeth {

namespace gl {
struct CGlDevice;
}  // namespace gl

class CGlSurface;

struct CGlRendererOptions {
  bool core = true;  // try an OpenGL 3.3 core context first
  bool es = true;    // then OpenGL ES 2.0
  // 0: the driver's texture limit; a smaller value lowers it (surfaces above it draw in software).
  int maxTextureSize = 0;
  // Allocate power-of-two textures even though the driver takes any size.
  bool powerOfTwo = false;
  // Read the destination from the render target itself when the driver has texture barriers;
  // false copies the covered part of the target first, as on drivers without them.
  bool textureBarrier = true;
  bool vsync = true;
  // Draw with a driver that rasterises in software (Mesa's llvmpipe or softpipe, SwiftShader).
  // Such a driver is far slower than the software renderer, so it is declined unless OpenGL was
  // asked for by name.
  bool allowSoftwareRasteriser = false;
};

// Where draws go: the back buffer or a render-target surface.
struct CGlTarget {
  unsigned framebuffer = 0;
  unsigned texture = 0;
  int width = 0;
  int height = 0;
  int textureWidth = 0;  // allocated
  int textureHeight = 0;
  CGlSurface* surface = nullptr;  // null: the back buffer
};

class CGlRenderer : public IGraphicRenderer, public std::enable_shared_from_this<CGlRenderer> {
 public:
  explicit CGlRenderer(CGlRendererOptions options = {});
  ~CGlRenderer() override;
  CGlRenderer(const CGlRenderer&) = delete;
  CGlRenderer& operator=(const CGlRenderer&) = delete;

  // Makes the context (3.3 core, else ES 2.0), the programs and the back buffer of the client
  // size. True on failure, with the reason as last error.
  bool Init(IRenderWindow& window) override;
  // Makes a lost context again; while it cannot, the frame is skipped.
  void RenderStart() override;
  // Shows the back buffer in the window (letterboxed when the window has another size).
  void RenderEnd() override;
  void Clear() override;
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  ISurface* GetRenderTarget() const override { return target_; }
  void SetRenderTarget(ISurface* target) override { target_ = target; }
  void CaptureScreen(ISurface& out) override;
  std::string GetLastError() const override { return lastError_; }
  std::unique_ptr<ILayerDrawer> CreateLayerDrawer() override;
  // Takes the window's client size as the new back-buffer size.
  bool ChangeMode(ISurface::PIXEL_BITS bits, bool windowed) override;
  int GetResetCount() const override { return resetCount_; }

  // --- for surfaces and layers ---------------------------------------------------------------
  // Whether the context is there and not lost; it is made current.
  bool IsReady();
  // Changes with every context made: GL objects of an earlier one are gone.
  uint64_t Generation() const { return generation_; }
  gl::CGlDevice& Device() { return *device_; }
  const CGlRendererOptions& Options() const { return options_; }
  // The texture limit: the driver's, or the options' when lower; 0 before the first context.
  int TextureLimit() const;
  bool PowerOfTwo() const { return options_.powerOfTwo; }
  // Binds the current render target for drawing (its framebuffer and viewport). False when draws
  // cannot go to the device: no context, a skipped frame, or a target that is not a texture of
  // this renderer (`foreign` then names it, to be drawn in software).
  bool BindTarget(CGlTarget& out, ISurface*& foreign);
  // Reads `width` x `height` pixels at (x, y) of a framebuffer into rows of `pitch` bytes
  // (4 bytes per pixel, or 1 for `coverage`).
  void ReadPixels(unsigned framebuffer, int x, int y, int width, int height, bool coverage,
                  uint8_t* out, int pitch);
  // Reports once, at level 3, what the renderer draws in software.
  void NoteSoftwareDraw(const std::string& what);
  // Waits until the device has carried out every command given so far (benchmarks).
  void Finish();
  // What the renderer runs on: the GL version and renderer, how the destination is read.
  const std::string& Description() const { return description_; }
  bool IsEs() const;

  // Drops the context as a device reset would (for tests); the next RenderStart makes it again.
  void LoseContext();

 private:
  bool CreateDevice(std::string& error);
  void ReleaseDevice(bool contextLost);
  bool CreateBackBuffer(int width, int height, std::string& error);
  bool Recover();
  void CheckReset();

  CGlRendererOptions options_;
  IRenderWindow* window_ = nullptr;
  std::unique_ptr<IGlContext> context_;
  std::unique_ptr<gl::CGlDevice> device_;
  std::string lastError_;
  std::string description_;
  int width_ = 0;
  int height_ = 0;
  ISurface* target_ = nullptr;
  uint64_t generation_ = 0;
  int resetCount_ = 0;
  bool lost_ = false;
  bool frameSkipped_ = false;
  bool recoveryFailureLogged_ = false;
  std::vector<std::string> softwareNotes_;
  std::vector<uint8_t> readBuffer_;
};

// The hardware renderer with its surface factory, for the renderer selection.
CAcceleratedRenderer MakeGlRenderer(const CGlRendererOptions& options = {});

}  // namespace sorbeth
