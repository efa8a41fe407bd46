// The software drawing of one layer: its image (or a clip of it) through the layer's world matrix,
// with opacity, layer mode, mask and colour key, into a 32-bit target surface.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/BlendKernels.h"
#include "graphics/BlendRules.h"
#include "graphics/Geometry.h"
#include "graphics/Resample.h"
#include "graphics/Surface.h"

namespace sorbeth {

// A 2x3 affine matrix of floats mapping (x, y) to (a x + b y + tx, c x + d y + ty); the display
// tree's matrix has the same six elements.
struct CAffine {
  float a = 1, b = 0, tx = 0;
  float c = 0, d = 1, ty = 0;
};

// Everything one draw of a layer needs.
struct CLayerDrawInfo {
  const ISurface* image = nullptr;
  // A mask (PIXEL_A8, or the alpha bytes of a 32-bit surface) of the image's size multiplies each
  // source pixel's alpha; a mask of another size is not applied.
  const ISurface* mask = nullptr;
  // Source rectangle in the image; a zero width or height means the whole image.
  CRect clip;
  CAffine world;
  float alpha = 255;  // composed opacity 0..255; the opacity byte is floor(alpha + 0.5)
  int mode = kLayerNormal;
  int colorKey = 0;  // 0xRRGGBB, for kLayerColorKey
};

// Draws layers in software. A layer keeps one painter: it holds the layer's prepared surface (the
// image resampled through the matrix) and reuses it while image, mask, clip and matrix stay the
// same up to a move by whole pixels; only the part that lands on the target is resampled.
//
// A matrix whose 2x2 part is exactly the identity draws the source pixels unchanged (point
// sampling, at the translation rounded to the pixel grid), like the hardware path. Any other matrix
// resamples bilinearly (Resample.h); samples outside the source are not drawn.
class CLayerPainter {
 public:
  explicit CLayerPainter(SimdLevel level = DetectSimdLevel());

  // Draws into `target` (32-bit formats only; other targets are left as they are).
  void Draw(ISurface& target, const CLayerDrawInfo& info);
  // Forgets the prepared surface, so that the next draw resamples.
  void Invalidate() { cache_.valid = false; }

  // The last resampled part of the prepared surface (for tests and diagnostics): its position in
  // the target, size, and rows of 4-byte pixels. Pixels outside the drawn spans are undefined.
  struct CPreparedView {
    int x = 0, y = 0, width = 0, height = 0;
    const uint8_t* pixels = nullptr;
    int pitch = 0;
  };
  CPreparedView GetPreparedView() const;

 private:
  struct CSource;
  struct CGeometry {
    // The prepared surface's bounding box in the space of the matrix without its whole-pixel
    // translation: [x0, x1) x [y0, y1).
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // 16.16 sample position of the box's top-left pixel and the steps per column and per row.
    int64_t u0 = 0, v0 = 0, du = 0, dv = 0, duRow = 0, dvRow = 0;
  };
  struct CCacheKey {
    const ISurface* image = nullptr;
    uint64_t imageRevision = 0;
    const ISurface* mask = nullptr;
    uint64_t maskRevision = 0;
    int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    float a = 0, b = 0, c = 0, d = 0, fractionX = 0, fractionY = 0;
    bool operator==(const CCacheKey&) const = default;
  };
  struct CCache {
    bool valid = false;
    CCacheKey key;
    CGeometry geometry;
    // Resampled region of the box, in box space, and where each of its rows is inside the source.
    int64_t regionX = 0, regionY = 0;
    int regionWidth = 0, regionHeight = 0;
    std::vector<int> spanBegin, spanEnd;  // per region row, columns relative to regionX
    int64_t shiftX = 0, shiftY = 0;       // whole-pixel translation at the last draw
  };

  void DrawDirect(ISurface& target, const CSource& source, int64_t offsetX, int64_t offsetY);
  void DrawTransformed(ISurface& target, const CSource& source, const CAffine& world);
  bool BuildGeometry(const CSource& source, const CAffine& local, CGeometry& out) const;
  void Resample(const CSource& source, int64_t x, int64_t y, int width, int height);
  void BlendRow(uint8_t* dst, const uint8_t* src, int count, const CSource& source) const;
  const uint8_t* MaskedRow(const CSource& source, int imageX, int imageY, int count);

  const CBlendKernels& kernels_;
  SampleRowFunction sampleRow_;
  CCache cache_;
  std::vector<uint8_t> prepared_;  // region pixels, grown as needed, never shrunk
  std::vector<uint8_t> rowBuffer_;
  CSampleSource sampleSource_;
};

}  // namespace sorbeth
