// One draw of a layer as every renderer reads it: the image (or a clip of it) through the layer's
// world matrix, with opacity, layer mode, mask and colour key. The renderers resolve a draw the
// same way, so that they agree on which pixels a layer covers and which blend rule applies:
// - the source rectangle is the clip when both its sizes are set, else the whole image;
// - a mask applies only when it has the image's size and carries coverage (8-bit, or the alpha of
//   a 32-bit mask);
// - a matrix whose 2x2 part is exactly the identity and that moves by whole pixels draws the
//   source pixels unchanged; any other matrix samples through the 16.16 inverse mapping below.
#pragma once

#include <cstdint>

#include "graphics/BlendRules.h"
#include "graphics/Geometry.h"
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

// A draw resolved.
struct CLayerSource {
  const ISurface* image = nullptr;
  const ISurface* mask = nullptr;  // only a mask that applies
  ISurface::PIXEL_BITS bits = ISurface::PIXEL_A8R8G8B8;
  int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
  // The part of the source rectangle inside the image, in the rectangle's coordinates.
  int validX0 = 0, validY0 = 0, validX1 = 0, validY1 = 0;
  bool alphaRules = false;  // straight-alpha source (or masked): alpha-0 pixels are skipped
  int opacity = 255;        // 1..255
  int mode = kLayerNormal;
  uint32_t key = 0;  // colour key, low 24 bits
  CAffine world;
};

// True when the draw shows nothing: no image pixels, an empty source, opacity 0, a coverage image
// without a mask, or a matrix that is not finite or moves beyond 2^30 pixels.
bool ResolveLayerSource(const CLayerDrawInfo& info, CLayerSource& out);

// The opacity byte of a composed alpha: floor(alpha + 0.5), 0 for NaN, at most 255.
int OpacityByte(float alpha);
// The blend operation (BlendKernels.h) of a layer mode; colour key counts as normal.
int BlendOperationOf(int mode);

// Whether the matrix draws the source pixels unchanged: identity 2x2 part, whole-pixel move.
bool IsWholePixelMove(const CAffine& m);

// A transformed draw: the matrix without its whole-pixel translation (`local`), that translation
// (`shiftX`, `shiftY`), and the sampling of the bounding box in local space. The pixel (x, y) of
// the box, for x0 <= x < x1 and y0 <= y < y1, lands on target pixel (x + shiftX, y + shiftY) and
// samples the source rectangle at the 16.16 position (u0 + x du + y duRow, v0 + x dv + y dvRow),
// where source pixel centres lie on whole positions. A sample is drawn only when it lies in the
// valid area: validX0 << 16 <= u <= (validX1 << 16) - 1, and likewise for v.
struct CLayerGeometry {
  CAffine local;
  int64_t shiftX = 0, shiftY = 0;
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int64_t u0 = 0, v0 = 0, du = 0, dv = 0, duRow = 0, dvRow = 0;
};

// Splits `world` into local part and whole-pixel translation.
void SplitWholePixelShift(const CAffine& world, CAffine& local, int64_t& shiftX, int64_t& shiftY);
// Fills the box and the sampling of `out.local` (set by the caller, as from SplitWholePixelShift)
// for the source rectangle. True when the matrix cannot be inverted or shrinks the image below
// 1/16384 in some direction (nothing is drawn then).
bool BuildLayerGeometry(const CLayerSource& source, CLayerGeometry& out);

}  // namespace sorbeth
