// The software drawing of one layer: its image (or a clip of it) through the layer's world matrix,
// with opacity, layer mode, mask and colour key, into a 32-bit target surface.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/BlendKernels.h"
#include "graphics/BlendRules.h"
#include "graphics/Geometry.h"
#include "graphics/LayerSource.h"
#include "graphics/Resample.h"
#include "graphics/Surface.h"

namespace sorbeth {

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
  using CSource = CLayerSource;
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
    CLayerGeometry geometry;
    // Resampled region of the box, in box space, and where each of its rows is inside the source.
    int64_t regionX = 0, regionY = 0;
    int regionWidth = 0, regionHeight = 0;
    std::vector<int> spanBegin, spanEnd;  // per region row, columns relative to regionX
    int64_t shiftX = 0, shiftY = 0;       // whole-pixel translation at the last draw
  };

  void DrawDirect(ISurface& target, const CSource& source, int64_t offsetX, int64_t offsetY);
  void DrawTransformed(ISurface& target, const CSource& source);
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
