// The hardware renderer's surface: a texture with a copy of its pixels in memory.
//
// The memory copy is the staging buffer of Lock/Unlock and keeps the picture when the OpenGL
// context is lost: pixels written through GetLine are uploaded when the surface is next drawn, and
// a texture drawn into (a render target) is read back by the next Lock. A surface larger than the
// driver's texture limit keeps only the memory copy; the renderer draws it in software (and says
// so once). Textures have the requested size, or the next powers of two when the renderer asks
// for them (GetTextureWidth/Height).
#pragma once

#include <memory>

#include "graphics/Surface.h"

namespace sorbeth {

class CGlRenderer;

class CGlSurface : public ISurface {
 public:
  explicit CGlSurface(std::shared_ptr<CGlRenderer> renderer);
  ~CGlSurface() override;
  CGlSurface(const CGlSurface&) = delete;
  CGlSurface& operator=(const CGlSurface&) = delete;

  int GetWidth() const override { return pixels_.GetWidth(); }
  int GetHeight() const override { return pixels_.GetHeight(); }
  // Render targets (flags bit 0) must fit the texture limit; other surfaces may exceed it.
  bool Init(int width, int height, PIXEL_BITS bits, int flags) override;
  PIXEL_BITS GetPixelBits() const override { return pixels_.GetPixelBits(); }
  int GetBytesPerPixel() const override { return pixels_.GetBytesPerPixel(); }
  int GetPitch() const override { return pixels_.GetPitch(); }
  int GetBufferSize() const override { return pixels_.GetBufferSize(); }
  // Brings the memory copy up to date (reads back what was drawn into the texture).
  void Lock() override { SyncPixels(); }
  // The memory copy was written: it is uploaded before the next draw.
  void Unlock() override;
  uint8_t* GetLine(int y) override { return pixels_.GetLine(y); }
  const uint8_t* GetLine(int y) const override { return pixels_.GetLine(y); }
  int GetPixel(const IPoint& point) const override;
  // A render target is cleared on the device; other surfaces fill their memory copy.
  void Fill(int value) override;
  void Clear() override { Fill(0); }
  int GetTextureWidth() const override { return textureWidth_; }
  int GetTextureHeight() const override { return textureHeight_; }

  bool IsRenderTarget() const { return (flags_ & kRenderTarget) != 0; }
  // Larger than the texture limit: drawn in software only.
  bool ExceedsTextureLimit() const { return exceedsLimit_; }

  // --- for the renderer (its context current) ------------------------------------------------
  // The texture with the current pixels, uploaded when the memory copy is newer; 0 when the
  // surface has no pixels or no texture can hold them.
  unsigned Texture();
  // A framebuffer that draws into the texture; 0 when the texture cannot be drawn into.
  unsigned Framebuffer();
  // The texture was drawn into: the memory copy is out of date until the next Lock.
  void MarkDrawn();
  // Reads the texture back into the memory copy when the texture is newer.
  void SyncPixels() const;
  // Whether the software fallback was already reported for this surface.
  bool TakeFallbackNote() {
    const bool first = !fallbackNoted_;
    fallbackNoted_ = true;
    return first;
  }

 private:
  void ReleaseObjects();
  bool ObjectsCurrent() const;

  std::shared_ptr<CGlRenderer> renderer_;
  // The memory copy; mutable because a const read may need the pixels read back first.
  mutable CSurface pixels_;
  int flags_ = 0;
  bool exceedsLimit_ = false;
  unsigned texture_ = 0;
  unsigned framebuffer_ = 0;
  uint64_t generation_ = 0;  // the renderer's context the objects belong to
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  mutable bool pixelsCurrent_ = true;  // the memory copy holds the newest pixels
  bool textureCurrent_ = false;        // the texture holds the newest pixels
  bool fallbackNoted_ = false;
};

// Makes CGlSurface objects bound to the hardware renderer.
class CGlSurfaceFactory : public ISurfaceFactory {
 public:
  explicit CGlSurfaceFactory(std::shared_ptr<CGlRenderer> renderer)
      : renderer_(std::move(renderer)) {}
  std::shared_ptr<ISurface> Create() override { return std::make_shared<CGlSurface>(renderer_); }

 private:
  std::shared_ptr<CGlRenderer> renderer_;
};

}  // namespace sorbeth
