/*
 * Runs the hardware renderer's OpenGL device. Init and CreateDevice make a context (3.3 core
 * first, then ES 2.0, as the options allow) and load the API. They then build the programs, a
 * vertex buffer and an offscreen back buffer, which is a texture behind a framebuffer. Each frame,
 * RenderStart checks for a device reset and rebuilds everything if the context was lost. Drawing
 * then binds either the back buffer or a CGlSurface through BindTarget. RenderEnd draws the back
 * buffer letterboxed into the window with the present program and swaps buffers. The flags lost_
 * and frameSkipped_ gate every GL call, and IsReady makes the context current before GL is used.
 */
#include "graphics/gl/GlRenderer.h"

#include <algorithm>
#include <cstring>

#include "base/Log.h"
#include "graphics/gl/GlDevice.h"
#include "graphics/gl/GlLayer.h"
#include "graphics/gl/GlSurface.h"
#include "platform/Letterbox.h"

namespace sorbeth {

using namespace gl;

CGlRenderer::CGlRenderer(CGlRendererOptions options)
    : options_(options), device_(std::make_unique<CGlDevice>()) {}

// When the context cannot be made current, the device objects are only forgotten, not deleted.
CGlRenderer::~CGlRenderer() {
  ReleaseDevice(!IsReady());
  context_.reset();
}

// MakeCurrent returns true on failure, the same convention Init and CreateDevice use.
bool CGlRenderer::IsReady() {
  // Making it current is cheap when it already is, and keeps GL calls of this renderer from
  // reaching another context (or a context whose window is gone).
  return context_ != nullptr && !lost_ && !context_->MakeCurrent();
}

bool CGlRenderer::IsEs() const {
  return device_->caps.es;
}

// A non-positive option means the driver's limit. For example, option 2048 with a driver limit of
// 16384 gives 2048.
int CGlRenderer::TextureLimit() const {
  const int driver = device_->caps.maxTextureSize;
  return options_.maxTextureSize > 0 ? std::min(options_.maxTextureSize, driver) : driver;
}

// Returns true on failure, with the reason in lastError_. Any earlier device is torn down first,
// and a negative client size is clamped to 0, which CreateBackBuffer then rejects.
bool CGlRenderer::Init(IRenderWindow& window) {
  window_ = &window;
  lastError_.clear();
  target_ = nullptr;
  ReleaseDevice(!IsReady());
  context_.reset();
  lost_ = false;
  width_ = std::max(0, window.GetClientWidth());
  height_ = std::max(0, window.GetClientHeight());
  std::string error;
  if (CreateDevice(error)) {
    lastError_ = "OpenGL: " + error;
    ReleaseDevice(true);
    context_.reset();
    return true;
  }
  Log(3, "hardware renderer: %s", Utf8Text{description_});
  return false;
}

// Tries the allowed profiles in order and keeps the first context whose API loads (LoadGlApi
// returns false on success). If both fail with "no format", the error is "no format" once. If they
// fail differently, it reads "3.3 core: A; ES 2.0: B".
bool CGlRenderer::CreateDevice(std::string& error) {
  std::string reasons, first;
  bool alike = true;
  for (GlProfile profile : {GlProfile::kCore33, GlProfile::kEs20}) {
    const bool core = profile == GlProfile::kCore33;
    if (core ? !options_.core : !options_.es) continue;
    std::string why;
    context_ = window_->CreateGlContext(GlContextRequest{profile, true}, why);
    if (context_ && !LoadGlApi(*context_, device_->api, device_->caps, why)) break;
    context_.reset();
    reasons += (reasons.empty() ? "" : "; ") + std::string(core ? "3.3 core: " : "ES 2.0: ") + why;
    if (first.empty()) first = why;
    alike = alike && why == first;
  }
  if (!context_) {
    // A window without OpenGL refuses every profile alike: its reason is said once.
    error = reasons.empty() ? "no OpenGL profile allowed" : alike ? first : reasons;
    return true;
  }
  // generation_ counts contexts made, even when a later step below fails.
  ++generation_;
  CGlDevice& d = *device_;
  const CGlApi& api = d.api;
  if (d.caps.softwareRasteriser && !options_.allowSoftwareRasteriser) {
    error = "the driver (" + d.caps.renderer +
            ") rasterises in software, slower than the software renderer; -renderer gl uses it";
    return true;
  }
  if (d.programs.Init(api, d.caps, error)) return true;
  // ES 2.0 has no vertex array objects, and a core profile needs one bound in order to draw. Its
  // attribute state is recorded in the array bound here.
  if (!d.caps.es) {
    api.GenVertexArrays(1, &d.vertexArray);
    api.BindVertexArray(d.vertexArray);
  }
  api.GenBuffers(1, &d.vertexBuffer);
  api.BindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
  // Room for four x, y float pairs. The attribute reads tightly packed pairs from offset 0 of this
  // buffer, and that buffer stays bound.
  api.BufferData(GL_ARRAY_BUFFER, 8 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
  api.VertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  api.EnableVertexAttribArray(kPositionAttribute);
  // Rows of 8-bit surfaces need not be 4-byte aligned.
  api.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  api.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // The shaders compute every blended pixel themselves.
  api.Disable(GL_BLEND);
  api.Disable(GL_DEPTH_TEST);
  api.Disable(GL_CULL_FACE);
  api.Disable(GL_SCISSOR_TEST);
  if (CreateBackBuffer(width_, height_, error)) return true;
  // The frame pacer keeps the game's 60 frames; vertical sync keeps each one whole on screen.
  if (options_.vsync && context_->SetSwapInterval(1)) Log(3, "OpenGL: vertical sync refused");
  // This only changes the description text here.
  const bool inPlace = d.caps.textureBarrier && options_.textureBarrier;
  description_ =
      "OpenGL " + d.caps.version +
      (inPlace ? "; blends read the target in place" : "; blends read a copy of the target");
  lost_ = false;
  return false;
}

// Programs are treated as lost whenever there is no context. The assignment at the end clears
// every handle and the caps, so IsEs reads false afterwards.
void CGlRenderer::ReleaseDevice(bool contextLost) {
  CGlDevice& d = *device_;
  d.programs.Release(contextLost || !context_);
  if (!contextLost && context_) {
    const CGlApi& api = d.api;
    if (d.backFramebuffer) api.DeleteFramebuffers(1, &d.backFramebuffer);
    if (d.backTexture) api.DeleteTextures(1, &d.backTexture);
    if (d.copyTexture) api.DeleteTextures(1, &d.copyTexture);
    if (d.vertexBuffer) api.DeleteBuffers(1, &d.vertexBuffer);
    if (d.vertexArray) api.DeleteVertexArrays(1, &d.vertexArray);
  }
  d = CGlDevice{};
}

// The new texture and framebuffer are made before the old ones are freed, so a failure keeps the
// previous back buffer and size. On success the new framebuffer stays bound, with a matching
// viewport, and is cleared to zero, alpha included.
bool CGlRenderer::CreateBackBuffer(int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the window has no client area";
    return true;
  }
  const int limit = device_->caps.maxTextureSize;
  if (width > limit || height > limit) {
    error = "the window (" + std::to_string(width) + "x" + std::to_string(height) +
            ") is larger than the texture limit " + std::to_string(limit);
    return true;
  }
  CGlDevice& d = *device_;
  const CGlApi& api = d.api;
  GLuint texture = d.CreateTexture(ISurface::PIXEL_X8R8G8B8, width, height);
  GLuint framebuffer = texture ? d.CreateFramebuffer(texture) : 0;
  if (!framebuffer) {
    if (texture) api.DeleteTextures(1, &texture);
    error = "no back buffer of " + std::to_string(width) + "x" + std::to_string(height);
    return true;
  }
  if (d.backFramebuffer) api.DeleteFramebuffers(1, &d.backFramebuffer);
  if (d.backTexture) api.DeleteTextures(1, &d.backTexture);
  d.backTexture = texture;
  d.backFramebuffer = framebuffer;
  width_ = width;
  height_ = height;
  api.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  api.Viewport(0, 0, width, height);
  api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  api.ClearColor(0, 0, 0, 0);
  api.Clear(GL_COLOR_BUFFER_BIT);
  return false;
}

// Only drivers that report reset status are checked. Any status other than GL_NO_ERROR marks the
// context lost, and the next RenderStart rebuilds it.
void CGlRenderer::CheckReset() {
  if (!device_->caps.resetStatus || !IsReady()) return;
  if (device_->api.GetGraphicsResetStatus() == GL_NO_ERROR) return;
  Log(2, "OpenGL: the device was reset; the context is made again");
  lost_ = true;
}

// A failure is logged once until a recovery succeeds, and it is tried again every frame.
// resetCount_ counts successful recoveries.
bool CGlRenderer::Recover() {
  ReleaseDevice(true);
  context_.reset();
  std::string error;
  if (CreateDevice(error)) {
    if (!recoveryFailureLogged_)
      Log(1, "OpenGL: the context cannot be made again: %s", Utf8Text{error});
    recoveryFailureLogged_ = true;
    ReleaseDevice(true);
    context_.reset();
    return true;
  }
  recoveryFailureLogged_ = false;
  ++resetCount_;
  return false;
}

void CGlRenderer::LoseContext() {
  lost_ = true;
}

// When recovery fails, frameSkipped_ makes Clear, BindTarget and RenderEnd do nothing for the rest
// of this frame.
void CGlRenderer::RenderStart() {
  frameSkipped_ = false;
  CheckReset();
  if (lost_ && Recover()) frameSkipped_ = true;
}

void CGlRenderer::RenderEnd() {
  if (frameSkipped_ || !IsReady()) return;
  CGlDevice& d = *device_;
  const CGlApi& api = d.api;
  // The drawable can differ from width_ x height_. Framebuffer 0 is cleared to opaque black for
  // the bars outside the letterbox rectangle.
  const PixelSize drawable = context_->DrawableSize();
  api.BindFramebuffer(GL_FRAMEBUFFER, 0);
  api.Viewport(0, 0, drawable.width, drawable.height);
  api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  api.ClearColor(0, 0, 0, 1);
  api.Clear(GL_COLOR_BUFFER_BIT);
  const PixelRect r = LetterboxRect({width_, height_}, drawable);
  if (r.width > 0 && r.height > 0) {
    const CPresentProgram& p = d.programs.Present();
    api.UseProgram(p.program);
    api.Uniform2f(p.targetSize, static_cast<float>(drawable.width),
                  static_cast<float>(drawable.height));
    api.Uniform4f(p.frameRect, static_cast<float>(r.x), static_cast<float>(r.y),
                  static_cast<float>(r.width), static_cast<float>(r.height));
    api.Uniform1i(p.frame, 0);
    api.ActiveTexture(GL_TEXTURE0);
    api.BindTexture(GL_TEXTURE_2D, d.backTexture);
    // A frame shown at another size is filtered; layers read the back buffer point-sampled.
    const bool scaled = r.width != width_ || r.height != height_;
    if (scaled) api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (scaled) api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    d.DrawRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.width),
               static_cast<float>(r.y + r.height));
    // The nearest filtering is restored so that later layer draws that read the back buffer see
    // point-sampled texels.
    if (scaled) api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (scaled) api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
  context_->SwapBuffers();
  // Checking after the swap catches a reset that happened during this frame, so the next
  // RenderStart recovers.
  CheckReset();
}

// The target returns to the back buffer even when nothing can be cleared. The clear sets alpha to
// 0.
void CGlRenderer::Clear() {
  target_ = nullptr;
  if (!IsReady() || frameSkipped_) return;
  const CGlApi& api = device_->api;
  api.BindFramebuffer(GL_FRAMEBUFFER, device_->backFramebuffer);
  api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  api.ClearColor(0, 0, 0, 0);
  api.Clear(GL_COLOR_BUFFER_BIT);
}

// Returns true only when a GL framebuffer is bound and ready to draw. False with `foreign` set
// means the caller paints target_ in memory. False with `foreign` null means nothing is drawn: no
// device, or a skipped frame. `out` is filled before the skip test.
bool CGlRenderer::BindTarget(CGlTarget& out, ISurface*& foreign) {
  foreign = nullptr;
  out = CGlTarget{};
  if (target_) {
    auto* surface = dynamic_cast<CGlSurface*>(target_);
    const unsigned framebuffer = surface && IsReady() ? surface->Framebuffer() : 0;
    if (!framebuffer) {
      // Another renderer's surface, or one no framebuffer can draw into: painted in memory.
      foreign = target_;
      return false;
    }
    out.framebuffer = framebuffer;
    out.texture = surface->Texture();
    out.width = surface->GetWidth();
    out.height = surface->GetHeight();
    out.textureWidth = surface->GetTextureWidth();
    out.textureHeight = surface->GetTextureHeight();
    out.surface = surface;
  } else {
    if (!IsReady()) return false;
    out.framebuffer = device_->backFramebuffer;
    out.texture = device_->backTexture;
    out.width = out.textureWidth = width_;
    out.height = out.textureHeight = height_;
  }
  if (frameSkipped_) return false;
  const CGlApi& api = device_->api;
  api.BindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
  api.Viewport(0, 0, out.width, out.height);
  return true;
}

// Coordinates are in the framebuffer, whose row 0 is the picture's top row, so the rows come out
// in picture order with no flip. Because the pack alignment is 1, GL writes rows of exactly width
// * bpp bytes. For width 10 in colour that is 40 bytes; if the pitch is 48, the rows go through
// readBuffer_ and are copied one by one.
void CGlRenderer::ReadPixels(unsigned framebuffer, int x, int y, int width, int height,
                             bool coverage, uint8_t* out, int pitch) {
  if (!IsReady() || width <= 0 || height <= 0) return;
  const CGlApi& api = device_->api;
  const int bpp = coverage ? 1 : 4;
  const GLenum format = coverage ? (device_->caps.es ? kLuminance : GL_RED) : GL_RGBA;
  api.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  const size_t rowBytes = static_cast<size_t>(width) * bpp;
  if (static_cast<size_t>(pitch) == rowBytes) {
    api.ReadPixels(x, y, width, height, format, GL_UNSIGNED_BYTE, out);
    return;
  }
  readBuffer_.resize(rowBytes * height);
  api.ReadPixels(x, y, width, height, format, GL_UNSIGNED_BYTE, readBuffer_.data());
  for (int row = 0; row < height; ++row) {
    std::memcpy(out + static_cast<size_t>(row) * pitch, readBuffer_.data() + row * rowBytes,
                rowBytes);
  }
}

// Init returns true on failure. The pitch is measured from the addresses of the first two lines,
// and width * 4 is used when there is only one row.
void CGlRenderer::CaptureScreen(ISurface& out) {
  if (out.Init(width_, height_, ISurface::PIXEL_X8R8G8B8, 0)) return;
  if (!IsReady() || height_ <= 0) return;  // no device: a black capture
  out.Lock();
  uint8_t* first = out.GetLine(0);
  const int pitch = height_ > 1 ? static_cast<int>(out.GetLine(1) - first) : width_ * 4;
  ReadPixels(device_->backFramebuffer, 0, 0, width_, height_, false, first, pitch);
  out.Unlock();
}

// shared_from_this requires the renderer to be owned by a shared_ptr, as MakeGlRenderer makes it.
std::unique_ptr<ILayerDrawer> CGlRenderer::CreateLayerDrawer() {
  return std::make_unique<CGlLayer>(shared_from_this());
}

// Fullscreen accepts only the 32-bit formats. While the device is not ready, only the size is
// recorded, and the next CreateDevice builds its back buffer at width_ x height_.
bool CGlRenderer::ChangeMode(ISurface::PIXEL_BITS bits, bool windowed) {
  if (!windowed && bits != ISurface::PIXEL_X8R8G8B8 && bits != ISurface::PIXEL_A8R8G8B8) {
    lastError_ = "Unsupported Pixed Format.";
    return true;
  }
  if (!window_) return false;
  const int width = window_->GetClientWidth(), height = window_->GetClientHeight();
  // A minimised window keeps the picture it had.
  if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return false;
  if (!IsReady()) {  // the context made again takes the new size
    width_ = width;
    height_ = height;
    return false;
  }
  std::string error;
  if (CreateBackBuffer(width, height, error)) {
    lastError_ = "OpenGL: " + error;
    return true;
  }
  return false;
}

// Each distinct description is logged once, found by a linear search of the notes.
void CGlRenderer::NoteSoftwareDraw(const std::string& what) {
  if (std::find(softwareNotes_.begin(), softwareNotes_.end(), what) != softwareNotes_.end()) {
    return;
  }
  softwareNotes_.push_back(what);
  Log(3, "OpenGL: %s is drawn in software", Utf8Text{what});
}

// glFinish blocks until every GL command issued so far has completed.
void CGlRenderer::Finish() {
  if (IsReady()) device_->api.Finish();
}

// The surface factory holds the same renderer, so surfaces and layers share one device.
CAcceleratedRenderer MakeGlRenderer(const CGlRendererOptions& options) {
  auto renderer = std::make_shared<CGlRenderer>(options);
  return {renderer, std::make_shared<CGlSurfaceFactory>(renderer)};
}

}  // namespace sorbeth
