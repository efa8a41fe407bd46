/*
 * Resolves one layer draw into the form all renderers share and, for transformed draws, derives a
 * fixed-point sampling. ResolveLayerSource runs first: it fills CLayerSource and returns true for
 * a draw that shows nothing. A caller then either copies pixels when IsWholePixelMove holds, or
 * splits the matrix with SplitWholePixelShift, sets out.local and calls BuildLayerGeometry.
 * BuildLayerGeometry inverts the local matrix into 16.16 steps and bounds the target box.
 * OpacityByte and BlendOperationOf map the draw's alpha and mode onto the blend kernels' terms.
 */
#include "graphics/LayerSource.h"

#include <algorithm>
#include <cmath>

#include "graphics/BlendKernels.h"

namespace sorbeth {

namespace {

// Translations beyond 2^30 pixels are refused in ResolveLayerSource, and BuildLayerGeometry clamps
// box edges to four times this value.
constexpr int64_t kMaxTranslation = int64_t{1} << 30;
// A matrix that shrinks the image below 1/16384 in some direction draws nothing; the limit keeps
// every 16.16 position inside 64-bit arithmetic.
constexpr double kMaxInverseElement = 16384.0;

int64_t Fixed16(double value) {
  // Rounds halves upward: 1.5 becomes floor(98304.5) = 98304, and -0.5 becomes floor(-32767.5) =
  // -32768.
  return static_cast<int64_t>(std::floor(value * 65536.0 + 0.5));
}

}  // namespace

int OpacityByte(float alpha) {
  // Zero and negative alphas give 0, and so does NaN, because the comparison is false for it.
  if (!(alpha > 0)) return 0;  // also NaN
  // For example, 127.5 gives 128 and 300 is capped at 255.
  return static_cast<int>(std::min(255.0, std::floor(static_cast<double>(alpha) + 0.5)));
}

int BlendOperationOf(int mode) {
  switch (mode) {
    case kLayerAdd:
      return kBlendAdd;
    case kLayerMultiply:
      return kBlendMultiply;
    case kLayerScreen:
      return kBlendScreen;
    default:
      return kBlendNormal;
  }
}

bool IsWholePixelMove(const CAffine& m) {
  // The comparisons are exact, so a scale of 0.9999 or a move of 2.5 pixels takes the sampling
  // path.
  return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx) &&
         m.ty == std::floor(m.ty);
}

bool ResolveLayerSource(const CLayerDrawInfo& info, CLayerSource& source) {
  // Reset first so that every early true return leaves no fields from an earlier draw.
  source = CLayerSource{};
  if (!HasPixels(info.image)) return true;
  source.image = info.image;
  source.bits = info.image->GetPixelBits();
  const int imageWidth = info.image->GetWidth();
  const int imageHeight = info.image->GetHeight();
  // A clip with either size zero means the whole image; a negative size is kept here and rejected
  // just below.
  if (info.clip.GetWidth() != 0 && info.clip.GetHeight() != 0) {
    source.clipX = info.clip.GetX();
    source.clipY = info.clip.GetY();
    source.clipWidth = info.clip.GetWidth();
    source.clipHeight = info.clip.GetHeight();
  } else {
    source.clipWidth = imageWidth;
    source.clipHeight = imageHeight;
  }
  if (source.clipWidth <= 0 || source.clipHeight <= 0) return true;
  // Gives the clip's columns that lie inside the image. For example, clipX -3, width 10 and image
  // width 5 give validX0 3 and validX1 min(10, 8) = 8. 64-bit arithmetic keeps the negation and
  // subtraction from overflowing.
  source.validX0 = static_cast<int>(std::max<int64_t>(0, -int64_t{source.clipX}));
  source.validY0 = static_cast<int>(std::max<int64_t>(0, -int64_t{source.clipY}));
  source.validX1 =
      static_cast<int>(std::min<int64_t>(source.clipWidth, int64_t{imageWidth} - source.clipX));
  source.validY1 =
      static_cast<int>(std::min<int64_t>(source.clipHeight, int64_t{imageHeight} - source.clipY));
  if (source.validX0 >= source.validX1 || source.validY0 >= source.validY1) return true;

  const ISurface* mask = info.mask;
  // A mask needs the image's exact size and a format that carries coverage; an X8R8G8B8 mask is
  // ignored.
  if (HasPixels(mask) && mask->GetWidth() == imageWidth && mask->GetHeight() == imageHeight &&
      mask->GetPixelBits() != ISurface::PIXEL_X8R8G8B8) {
    source.mask = mask;
  }
  if (!source.mask && source.bits == ISurface::PIXEL_A8) return true;  // coverage shows nothing
  // Pixels are skipped by alpha only with a mask or a straight-alpha source; an unmasked X8R8G8B8
  // source draws every pixel.
  source.alphaRules = source.mask || source.bits == ISurface::PIXEL_A8R8G8B8;
  source.opacity = OpacityByte(info.alpha);
  if (source.opacity == 0) return true;
  source.mode = info.mode;
  source.key = static_cast<uint32_t>(info.colorKey) & 0xFFFFFF;

  const CAffine& m = info.world;
  // Rejecting non-finite and huge matrices here keeps the later float-to-int64 conversions in
  // range.
  if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
      !std::isfinite(m.tx) || !std::isfinite(m.ty) || std::fabs(m.tx) > kMaxTranslation ||
      std::fabs(m.ty) > kMaxTranslation) {
    return true;
  }
  source.world = m;
  return false;
}

void SplitWholePixelShift(const CAffine& world, CAffine& local, int64_t& shiftX, int64_t& shiftY) {
  // For example, tx 3.75 gives shift 3 and local tx 0.75, and -2.25 gives shift -3 and local tx
  // 0.75.
  const double sx = std::floor(static_cast<double>(world.tx));
  const double sy = std::floor(static_cast<double>(world.ty));
  local = world;
  local.tx = static_cast<float>(world.tx - sx);
  local.ty = static_cast<float>(world.ty - sy);
  shiftX = static_cast<int64_t>(sx);
  shiftY = static_cast<int64_t>(sy);
}

bool BuildLayerGeometry(const CLayerSource& source, CLayerGeometry& out) {
  // Reads only out.local, which the caller must set before this call.
  const CAffine& m = out.local;
  const double a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
  const double det = a * d - b * c;
  // A zero determinant or one that overflowed gives no inverse, so nothing is drawn.
  if (det == 0 || !std::isfinite(det)) return true;
  // Inverse of the 2x2 part. A scale of 2 (a = d = 2) gives ia = id = 0.5, so du = 32768 and each
  // target pixel advances half a source pixel.
  const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  if (std::fabs(ia) > kMaxInverseElement || std::fabs(ib) > kMaxInverseElement ||
      std::fabs(ic) > kMaxInverseElement || std::fabs(id) > kMaxInverseElement) {
    return true;
  }
  // Bounding box of the pixels whose centre falls in the quad of the source rectangle (corners at
  // pixel centres), one pixel wider on each side against rounding; samples decide the rest.
  const double xs[2] = {0.5, source.clipWidth + 0.5};
  const double ys[2] = {0.5, source.clipHeight + 0.5};
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (double x : xs) {
    for (double y : ys) {
      const double px = a * x + b * y + tx, py = c * x + d * y + ty;
      minX = std::min(minX, px), maxX = std::max(maxX, px);
      minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
  }
  // Clamping keeps the box edges of large, strongly scaled images inside int64.
  constexpr double kLimit = 4.0 * kMaxTranslation;
  auto clampEdge = [&](double v) { return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit)); };
  // ceil(v - 0.5) is the first pixel whose centre is at or after v. For example, minX 2.3 gives
  // ceil(1.8) = 2, then 1 after the guard pixel.
  out.x0 = clampEdge(std::ceil(minX - 0.5) - 1);
  out.x1 = clampEdge(std::ceil(maxX - 0.5) + 1);
  out.y0 = clampEdge(std::ceil(minY - 0.5) - 1);
  out.y1 = clampEdge(std::ceil(maxY - 0.5) + 1);
  // Inverse transform of the pixel centre (0.5, 0.5), shifted so that source pixel centres land on
  // whole 16.16 positions.
  const double u = ia * (0.5 - tx) + ib * (0.5 - ty) - 0.5;
  const double v = ic * (0.5 - tx) + id * (0.5 - ty) - 0.5;
  out.u0 = Fixed16(u);
  out.v0 = Fixed16(v);
  // du and dv step per target column; duRow and dvRow step per target row.
  out.du = Fixed16(ia);
  out.dv = Fixed16(ic);
  out.duRow = Fixed16(ib);
  out.dvRow = Fixed16(id);
  return false;
}

}  // namespace sorbeth
