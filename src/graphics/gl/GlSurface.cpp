/*
 * Keeps each surface's pixels in two places, a memory copy and a texture on the renderer's device,
 * with two flags saying which holds the newest picture. Writes to memory (Init, Unlock, Fill of an
 * ordinary surface) mark the texture stale, and Texture uploads the whole memory copy before the
 * next draw. Draws on the device call MarkDrawn, which marks the memory copy stale until
 * SyncPixels reads the framebuffer back. The texture and framebuffer belong to one context
 * generation; after the renderer makes a new context, the old handles are dropped without deleting
 * and the memory copy is uploaded again.
 */
#include "graphics/gl/GlSurface.h"

#include "graphics/gl/GlDevice.h"
#include "graphics/gl/GlRenderer.h"

namespace sorbeth {

using namespace gl;

CGlSurface::CGlSurface(std::shared_ptr<CGlRenderer> renderer) : renderer_(std::move(renderer)) {}

CGlSurface::~CGlSurface() {
  ReleaseObjects();
}

bool CGlSurface::ObjectsCurrent() const {
  // Handles may only be deleted through the context that made them; a ready context of the same
  // generation is the one case where they are valid.
  return renderer_->IsReady() && generation_ == renderer_->Generation();
}

void CGlSurface::ReleaseObjects() {
  if ((texture_ || framebuffer_) && ObjectsCurrent()) {
    const CGlApi& api = renderer_->Device().api;
    if (framebuffer_) api.DeleteFramebuffers(1, &framebuffer_);
    if (texture_) api.DeleteTextures(1, &texture_);
  }
  // Handles are cleared even when nothing was deleted, because a lost context took its objects
  // with it.
  texture_ = framebuffer_ = 0;
  textureWidth_ = textureHeight_ = 0;
  textureCurrent_ = false;
}

bool CGlSurface::Init(int width, int height, PIXEL_BITS bits, int flags) {
  ReleaseObjects();
  MarkPixelsChanged();
  pixelsCurrent_ = true;
  exceedsLimit_ = false;
  fallbackNoted_ = false;
  flags_ = 0;
  // A true result from the memory copy's Init is passed on, leaving flags_ at 0 and no texture
  // size set.
  if (pixels_.Init(width, height, bits, flags)) return true;
  flags_ = flags;
  const int limit = renderer_->TextureLimit();
  // Before the first context the limit is not known; the first draw decides then.
  exceedsLimit_ = limit > 0 && (width > limit || height > limit);
  // A render target above the limit keeps no memory copy either: its pixels become 0 x 0.
  if (exceedsLimit_ && IsRenderTarget()) {
    pixels_.Init(0, 0, bits, 0);
    return true;
  }
  const bool powerOfTwo = renderer_->PowerOfTwo();
  // With powers of two, an 800 x 600 surface gets a 1024 x 1024 texture, and uploads fill only its
  // top-left 800 x 600.
  textureWidth_ = powerOfTwo ? PowerOfTwoAtLeast(width) : width;
  textureHeight_ = powerOfTwo ? PowerOfTwoAtLeast(height) : height;
  return false;
}

void CGlSurface::Unlock() {
  MarkPixelsChanged();
  pixelsCurrent_ = true;
  textureCurrent_ = false;
}

int CGlSurface::GetPixel(const IPoint& point) const {
  SyncPixels();
  return pixels_.GetPixel(point);
}

void CGlSurface::Fill(int value) {
  MarkPixelsChanged();
  if (IsRenderTarget() && Framebuffer()) {
    // Cleared on the device: no upload of a whole screen of one colour.
    const CGlApi& api = renderer_->Device().api;
    // For 0x80FF0000, channel(16) is 1.0 and channel(24) is 128 / 255, about 0.502.
    auto channel = [&](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
    api.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The texture's r, g, b, a hold the bytes B, G, R, A of the value 0xAARRGGBB.
    api.ClearColor(channel(0), channel(8), channel(16), channel(24));
    api.Clear(GL_COLOR_BUFFER_BIT);
    // The memory copy is now stale, so the next Lock reads the cleared texture back.
    MarkDrawn();
    return;
  }
  pixels_.Fill(value);
  pixelsCurrent_ = true;
  textureCurrent_ = false;
}

unsigned CGlSurface::Texture() {
  if (pixels_.GetWidth() <= 0 || pixels_.GetHeight() <= 0 || !renderer_->IsReady()) return 0;
  if ((texture_ || framebuffer_) && generation_ != renderer_->Generation()) {
    // The context that held them is gone; the memory copy is all that is left.
    texture_ = framebuffer_ = 0;
    textureCurrent_ = false;
    pixelsCurrent_ = true;
  }
  const int limit = renderer_->TextureLimit();
  // Checked again on every call, since Init may have run before any context knew the limit.
  exceedsLimit_ = pixels_.GetWidth() > limit || pixels_.GetHeight() > limit;
  if (exceedsLimit_) return 0;
  CGlDevice& device = renderer_->Device();
  if (!texture_) {
    texture_ = device.CreateTexture(pixels_.GetPixelBits(), textureWidth_, textureHeight_);
    if (!texture_) return 0;
    generation_ = renderer_->Generation();
    textureCurrent_ = false;
  }
  if (!textureCurrent_) {
    GLenum internalFormat = 0, format = 0;
    device.TextureFormat(pixels_.GetPixelBits(), internalFormat, format);
    device.api.BindTexture(GL_TEXTURE_2D, texture_);
    // The whole memory copy is uploaded, however little of it changed.
    device.api.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels_.GetWidth(), pixels_.GetHeight(),
                             format, GL_UNSIGNED_BYTE, pixels_.GetLine(0));
    textureCurrent_ = true;
  }
  return texture_;
}

unsigned CGlSurface::Framebuffer() {
  const unsigned texture = Texture();
  if (!texture) return 0;
  if (!framebuffer_) framebuffer_ = renderer_->Device().CreateFramebuffer(texture);
  return framebuffer_;
}

void CGlSurface::MarkDrawn() {
  MarkPixelsChanged();
  pixelsCurrent_ = false;
  textureCurrent_ = true;
}

void CGlSurface::SyncPixels() const {
  if (pixelsCurrent_) return;
  // With no framebuffer of the current context, nothing is read and the memory copy, with its last
  // picture, is taken as current.
  if (framebuffer_ && ObjectsCurrent()) {
    renderer_->ReadPixels(framebuffer_, 0, 0, pixels_.GetWidth(), pixels_.GetHeight(),
                          pixels_.GetPixelBits() == PIXEL_A8, pixels_.GetLine(0),
                          pixels_.GetPitch());
  }
  pixelsCurrent_ = true;
}

}  // namespace sorbeth
