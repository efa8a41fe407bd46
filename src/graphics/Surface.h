// Pixel surfaces: the renderer-neutral interface and the software surface.
//
// A 32-bit pixel is stored as the bytes B, G, R, A (the little-endian value 0xAARRGGBB); alpha is
// never premultiplied. Rows are addressed only through GetLine, because other surfaces (hardware
// textures, areas of a texture page) may have a pitch larger than width * bytes per pixel.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "graphics/Geometry.h"

namespace sorbeth {

class ISurface : public ISize {
 public:
  enum PIXEL_BITS {
    PIXEL_A8 = 0,        // 8-bit coverage only (masks, rule images, glyph coverage)
    PIXEL_X8R8G8B8 = 1,  // opaque colour; the fourth byte is ignored
    PIXEL_A8R8G8B8 = 2,  // colour with straight alpha
  };
  // Creation flag bit 0: the surface is a render target (meaningful to hardware surfaces only).
  static constexpr int kRenderTarget = 1;
  // Images whose pixels would take more than this many bytes are refused before allocating.
  static constexpr int64_t kMaxBufferSize = int64_t{1} << 30;

  // Allocates pixels; true on failure (an unknown format, a negative size or a size above
  // kMaxBufferSize). A failed Init leaves the surface without pixels.
  virtual bool Init(int width, int height, PIXEL_BITS bits, int flags) = 0;
  virtual PIXEL_BITS GetPixelBits() const = 0;
  virtual int GetBytesPerPixel() const = 0;
  virtual int GetPitch() const = 0;
  virtual int GetBufferSize() const = 0;
  virtual void Lock() = 0;
  // Ends a pixel access; the surface counts its pixels as changed.
  virtual void Unlock() = 0;
  // Start of row y; null without pixels or for a row outside the surface.
  virtual uint8_t* GetLine(int y) = 0;
  virtual const uint8_t* GetLine(int y) const = 0;
  // The 1 or 4 bytes at the point as an integer; -1 without pixels or outside the surface.
  virtual int GetPixel(const IPoint& point) const = 0;
  // Sets every pixel to `value` (one byte for PIXEL_A8, one 32-bit word otherwise).
  virtual void Fill(int value) = 0;
  virtual void Clear() = 0;
  // Called by the image decoders after writing the pixels, before Unlock.
  virtual void OnPixelsWritten() {}
  // Called before a new layer shows the surface.
  virtual void OnLayerAttach() {}
  virtual int GetTextureWidth() const { return GetWidth(); }
  virtual int GetTextureHeight() const { return GetHeight(); }

  // A number that changes whenever the pixels may have changed (Init, Fill, Clear, Unlock, or being
  // drawn into). It is unique across all surfaces of the process, so a (surface, revision) pair
  // identifies one content; software layers use it to know when a cached resampling is stale.
  uint64_t GetRevision() const { return revision_; }
  void MarkPixelsChanged() { revision_ = NextRevision(); }

 protected:
  ISurface() : revision_(NextRevision()) {}

 private:
  static uint64_t NextRevision();
  uint64_t revision_;
};

inline int BytesPerPixel(ISurface::PIXEL_BITS bits) {
  return bits == ISurface::PIXEL_A8 ? 1 : 4;
}
inline bool IsKnownPixelBits(int bits) {
  return bits >= 0 && bits <= 2;
}

// The software surface: one heap block of width * height * bytes per pixel.
class CSurface : public ISurface {
 public:
  CSurface() = default;
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  bool Init(int width, int height, PIXEL_BITS bits, int flags) override;
  PIXEL_BITS GetPixelBits() const override { return bits_; }
  int GetBytesPerPixel() const override { return BytesPerPixel(bits_); }
  int GetPitch() const override { return BytesPerPixel(bits_) * width_; }
  int GetBufferSize() const override { return GetPitch() * height_; }
  void Lock() override {}
  void Unlock() override { MarkPixelsChanged(); }
  uint8_t* GetLine(int y) override;
  const uint8_t* GetLine(int y) const override;
  int GetPixel(const IPoint& point) const override;
  void Fill(int value) override;
  void Clear() override;
  int GetFlags() const { return flags_; }

 private:
  struct CFree {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // calloc: large blocks come as untouched zero pages, so an Init costs nothing until written.
  std::unique_ptr<uint8_t, CFree> buffer_;
  int width_ = 0;
  int height_ = 0;
  PIXEL_BITS bits_ = PIXEL_A8R8G8B8;
  int flags_ = 0;
};

// A surface with at least one pixel whose rows can be reached (a hardware surface that lost its
// memory copy has none).
inline bool HasPixels(const ISurface* s) {
  return s && s->GetWidth() > 0 && s->GetHeight() > 0 && s->GetLine(0) != nullptr;
}

// Makes new, empty surfaces of the active renderer's kind.
class ISurfaceFactory {
 public:
  virtual ~ISurfaceFactory() = default;
  virtual std::shared_ptr<ISurface> Create() = 0;
};

class CSurfaceFactory : public ISurfaceFactory {
 public:
  std::shared_ptr<ISurface> Create() override { return std::make_shared<CSurface>(); }
};

}  // namespace sorbeth
