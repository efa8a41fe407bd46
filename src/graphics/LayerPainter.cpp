/*
 * Draws one layer's image into a 32-bit target. A whole-pixel move blends source rows straight in;
 * any other matrix is resampled into the prepared buffer, which is then blended. DrawTransformed
 * keys its cache on image, mask, their revisions, clip and the matrix without its whole-pixel
 * shift. It calls Resample only when that key changes or the visible part leaves the resampled
 * region. BlendRow picks the kernel for both paths.
 */
#include "graphics/LayerPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/BlendRules.h"

namespace sorbeth {

namespace {

// Rounds toward negative infinity, where C++ division truncates toward zero: -7 / 2 gives -3 with
// remainder -1, the signs differ, so the result is -4.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The ceiling comes from the floor of the negation: CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
int64_t CeilDiv(int64_t a, int64_t b) {
  return -FloorDiv(-a, b);
}

// The columns i (any integer) with lo <= p + i * step <= hi, as [begin, end); may be empty.
void SolveSpan(int64_t p, int64_t step, int64_t lo, int64_t hi, int64_t& begin, int64_t& end) {
  if (step == 0) {
    if (p >= lo && p <= hi) {
      // A zero step keeps the value constant, so either every column fits or none does; the
      // caller's clamps cut this wide range down, and it stays far from the int64 limits.
      begin = INT64_MIN / 4, end = INT64_MAX / 4;
    } else {
      begin = 0, end = 0;
    }
  } else if (step > 0) {
    // With a positive step, lo - p <= i * step <= hi - p gives i from the ceiling of one quotient
    // to the floor of the other. For example, p 0, step 65536, lo 0 and hi 655359 give [0, 10).
    begin = CeilDiv(lo - p, step);
    end = FloorDiv(hi - p, step) + 1;
  } else {
    // Dividing by a negative step reverses the inequalities, so hi bounds the first column and lo
    // bounds the last.
    begin = CeilDiv(hi - p, step);
    end = FloorDiv(lo - p, step) + 1;
  }
}

}  // namespace

CLayerPainter::CLayerPainter(SimdLevel level)
    : kernels_(GetBlendKernels(level)), sampleRow_(GetSampleRow(level)) {}

void CLayerPainter::Draw(ISurface& target, const CLayerDrawInfo& info) {
  if (!HasPixels(&target) || target.GetBytesPerPixel() != 4) return;
  CSource source;
  // A true result draws nothing.
  if (ResolveLayerSource(info, source)) return;
  // The target is marked as changed before clipping is known, so a draw that lands wholly outside
  // still marks it.
  target.MarkPixelsChanged();
  const CAffine& m = source.world;
  if (IsWholePixelMove(m)) {
    // A move by whole pixels copies the source pixels exactly; the bilinear weights would brighten
    // them. Every other transform, fractional moves included, is resampled.
    DrawDirect(target, source, static_cast<int64_t>(m.tx), static_cast<int64_t>(m.ty));
  } else {
    DrawTransformed(target, source);
  }
}

void CLayerPainter::BlendRow(uint8_t* dst, const uint8_t* src, int count,
                             const CSource& source) const {
  // Each kernel table has a full-opacity entry (0) and a partial one (1), used when opacity is
  // below 255. Colour-key mode ignores the alpha rules and the blend operation.
  const int partial = source.opacity < 255 ? 1 : 0;
  BlendRowFunction row;
  if (source.mode == kLayerColorKey) {
    row = kernels_.colorKey[partial];
  } else if (source.alphaRules) {
    row = kernels_.alpha[BlendOperationOf(source.mode)][partial];
  } else {
    row = kernels_.opaque[BlendOperationOf(source.mode)][partial];
  }
  row(dst, src, count, source.opacity, source.key);
}

// One row of a masked image as straight-alpha pixels: alpha = image alpha * (mask + 1) >> 8.
const uint8_t* CLayerPainter::MaskedRow(const CSource& source, int imageX, int imageY, int count) {
  if (rowBuffer_.size() < static_cast<size_t>(count) * 4) rowBuffer_.resize(count * size_t{4});
  uint8_t* out = rowBuffer_.data();
  const int maskBpp = source.mask->GetBytesPerPixel();
  // The mask value is the last byte of each mask pixel, for example byte 3 of a 4-byte pixel.
  const uint8_t* maskPixel = source.mask->GetLine(imageY) + imageX * maskBpp + (maskBpp - 1);
  const uint8_t* pixel = source.image->GetLine(imageY) + imageX * BytesPerPixel(source.bits);
  for (int i = 0; i < count; ++i, out += 4, maskPixel += maskBpp) {
    int imageAlpha = 255;
    // A PIXEL_A8 image gives black with its byte as alpha; PIXEL_X8R8G8B8 keeps alpha 255 and
    // ignores its fourth byte.
    if (source.bits == ISurface::PIXEL_A8) {
      out[0] = out[1] = out[2] = 0;
      imageAlpha = *pixel++;
    } else {
      out[0] = pixel[0], out[1] = pixel[1], out[2] = pixel[2];
      if (source.bits == ISurface::PIXEL_A8R8G8B8) imageAlpha = pixel[3];
      pixel += 4;
    }
    // With full image alpha, mask 255 gives 255 * 256 >> 8 = 255 and mask 0 gives 255 >> 8 = 0.
    out[3] = static_cast<uint8_t>((imageAlpha * (*maskPixel + 1)) >> 8);
  }
  return rowBuffer_.data();
}

void CLayerPainter::DrawDirect(ISurface& target, const CSource& source, int64_t offsetX,
                               int64_t offsetY) {
  // Intersects the valid source rectangle, moved by the offset, with the target. For example,
  // offset -5 with valid columns 0..20 and width 100 gives target columns 0..15, starting at image
  // column clipX + 5.
  const int64_t x0 = std::max<int64_t>(0, offsetX + source.validX0);
  const int64_t x1 = std::min<int64_t>(target.GetWidth(), offsetX + source.validX1);
  const int64_t y0 = std::max<int64_t>(0, offsetY + source.validY0);
  const int64_t y1 = std::min<int64_t>(target.GetHeight(), offsetY + source.validY1);
  if (x0 >= x1 || y0 >= y1) return;
  const int count = static_cast<int>(x1 - x0);
  const int imageX = static_cast<int>(source.clipX + (x0 - offsetX));
  const int bpp = BytesPerPixel(source.bits);
  for (int64_t y = y0; y < y1; ++y) {
    const int imageY = static_cast<int>(source.clipY + (y - offsetY));
    uint8_t* dst = target.GetLine(static_cast<int>(y)) + x0 * 4;
    // MaskedRow reuses one buffer, so each row is blended before the next one is built.
    const uint8_t* src = source.mask ? MaskedRow(source, imageX, imageY, count)
                                     : source.image->GetLine(imageY) + imageX * bpp;
    BlendRow(dst, src, count, source);
  }
}

void CLayerPainter::DrawTransformed(ISurface& target, const CSource& source) {
  // The prepared surface depends on the matrix without its whole-pixel translation, so a layer
  // moved by whole pixels reuses it.
  CAffine local;
  int64_t sx = 0, sy = 0;
  SplitWholePixelShift(source.world, local, sx, sy);
  CCacheKey key{source.image,     source.image->GetRevision(),
                source.mask,      source.mask ? source.mask->GetRevision() : 0,
                source.clipX,     source.clipY,
                source.clipWidth, source.clipHeight,
                local.a,          local.b,
                local.c,          local.d,
                local.tx,         local.ty};
  // A changed key rebuilds the geometry. If that fails, the cache stays invalid and nothing is
  // drawn; on success, emptying the region forces a resample.
  if (!cache_.valid || !(cache_.key == key)) {
    cache_.valid = false;
    cache_.geometry.local = local;
    if (BuildLayerGeometry(source, cache_.geometry)) return;
    cache_.key = key;
    cache_.valid = true;
    cache_.regionWidth = cache_.regionHeight = 0;
  }
  const CLayerGeometry& g = cache_.geometry;
  cache_.shiftX = sx, cache_.shiftY = sy;
  // The geometry is in box space and the target sits at box + shift, so the visible box columns
  // run from -sx up to width - sx.
  const int64_t x0 = std::max(g.x0, -sx), x1 = std::min(g.x1, target.GetWidth() - sx);
  const int64_t y0 = std::max(g.y0, -sy), y1 = std::min(g.y1, target.GetHeight() - sy);
  if (x0 >= x1 || y0 >= y1) return;
  // If the needed rectangle lies inside the last resampled region, the prepared pixels are reused.
  // Otherwise exactly this rectangle is resampled and replaces the region.
  const bool covered = cache_.regionWidth > 0 && x0 >= cache_.regionX && y0 >= cache_.regionY &&
                       x1 <= cache_.regionX + cache_.regionWidth &&
                       y1 <= cache_.regionY + cache_.regionHeight;
  if (!covered) {
    Resample(source, x0, y0, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
  }
  const int pitch = cache_.regionWidth * 4;
  for (int64_t y = y0; y < y1; ++y) {
    const auto row = static_cast<size_t>(y - cache_.regionY);
    const int64_t begin = std::max<int64_t>(cache_.spanBegin[row] + cache_.regionX, x0);
    const int64_t end = std::min<int64_t>(cache_.spanEnd[row] + cache_.regionX, x1);
    if (begin >= end) continue;
    uint8_t* dst = target.GetLine(static_cast<int>(y + sy)) + (begin + sx) * 4;
    const uint8_t* src = prepared_.data() + row * pitch + (begin - cache_.regionX) * 4;
    BlendRow(dst, src, static_cast<int>(end - begin), source);
  }
}

void CLayerPainter::Resample(const CSource& source, int64_t x, int64_t y, int width, int height) {
  const CLayerGeometry& g = cache_.geometry;
  cache_.regionX = x, cache_.regionY = y;
  cache_.regionWidth = width, cache_.regionHeight = height;
  // Spans start at zero, so rows whose samples all fall outside the source stay empty and are
  // skipped when drawing.
  cache_.spanBegin.assign(static_cast<size_t>(height), 0);
  cache_.spanEnd.assign(static_cast<size_t>(height), 0);
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  if (prepared_.size() < bytes) prepared_.resize(bytes);

  CSampleSource& s = sampleSource_;
  s.imageBits = source.bits;
  s.columnBegin = source.validX0, s.columnEnd = source.validX1;
  s.rowBegin = source.validY0, s.rowEnd = source.validY1;
  const int bpp = BytesPerPixel(source.bits);
  s.imageRows.clear();
  s.maskRows.clear();
  for (int r = source.validY0; r < source.validY1; ++r) {
    s.imageRows.push_back(source.image->GetLine(source.clipY + r) +
                          (source.clipX + source.validX0) * bpp);
  }
  s.uniformRows = true;
  s.imagePitch = s.imageRows.size() > 1 ? s.imageRows[1] - s.imageRows[0] : 0;
  for (size_t r = 0; r < s.imageRows.size(); ++r) {
    if (s.imageRows[r] != s.imageRows[0] + static_cast<int64_t>(r) * s.imagePitch)
      s.uniformRows = false;
  }
  if (source.mask) {
    s.maskBytesPerPixel = source.mask->GetBytesPerPixel();
    for (int r = source.validY0; r < source.validY1; ++r) {
      s.maskRows.push_back(source.mask->GetLine(source.clipY + r) +
                           (source.clipX + source.validX0) * s.maskBytesPerPixel);
    }
  }

  // These bounds use the same << 16 units as u and v. The upper bound is the last value inside the
  // last column; for example, validX1 10 gives 655359.
  const int64_t uLo = int64_t{source.validX0} << 16, uHi = (int64_t{source.validX1} << 16) - 1;
  const int64_t vLo = int64_t{source.validY0} << 16, vHi = (int64_t{source.validY1} << 16) - 1;
  for (int j = 0; j < height; ++j) {
    // This is the sample position at the region's first column in row j. The row draws only the
    // columns where both u and v are inside the source, cut to the region width.
    const int64_t u = g.u0 + x * g.du + (y + j) * g.duRow;
    const int64_t v = g.v0 + x * g.dv + (y + j) * g.dvRow;
    int64_t ub, ue, vb, ve;
    SolveSpan(u, g.du, uLo, uHi, ub, ue);
    SolveSpan(v, g.dv, vLo, vHi, vb, ve);
    const int64_t begin = std::max<int64_t>({0, ub, vb});
    const int64_t end = std::min<int64_t>({width, ue, ve});
    if (begin >= end) continue;
    cache_.spanBegin[j] = static_cast<int>(begin);
    cache_.spanEnd[j] = static_cast<int>(end);
    sampleRow_(s, u + begin * g.du, v + begin * g.dv, g.du, g.dv, static_cast<int>(end - begin),
               prepared_.data() + static_cast<size_t>(j) * width * 4 + begin * 4);
  }
}

CLayerPainter::CPreparedView CLayerPainter::GetPreparedView() const {
  CPreparedView view;
  if (!cache_.valid || cache_.regionWidth == 0) return view;
  // Adds the whole-pixel shift of the last draw, turning the box-space region into target
  // coordinates.
  view.x = static_cast<int>(cache_.regionX + cache_.shiftX);
  view.y = static_cast<int>(cache_.regionY + cache_.shiftY);
  view.width = cache_.regionWidth;
  view.height = cache_.regionHeight;
  view.pixels = prepared_.data();
  view.pitch = cache_.regionWidth * 4;
  return view;
}

}  // namespace sorbeth
