#include "graphics/LayerPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/BlendRules.h"

namespace sorbeth {

// The resolved source of one draw.
struct CLayerPainter::CSource {
  const ISurface* image = nullptr;
  const ISurface* mask = nullptr;  // only a mask that applies
  ISurface::PIXEL_BITS bits = ISurface::PIXEL_A8R8G8B8;
  int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
  // The part of the source rectangle inside the image, in the rectangle's coordinates.
  int validX0 = 0, validY0 = 0, validX1 = 0, validY1 = 0;
  bool alphaRules = false;  // straight-alpha source (or masked): alpha-0 pixels are skipped
  int opacity = 255;
  int mode = kLayerNormal;
  uint32_t key = 0;
};

namespace {

constexpr int64_t kMaxTranslation = int64_t{1} << 30;
// A matrix that shrinks the image below 1/16384 in some direction draws nothing; the limit keeps
// every 16.16 position inside 64-bit arithmetic.
constexpr double kMaxInverseElement = 16384.0;

bool HasPixels(const ISurface* s) {
  return s && s->GetWidth() > 0 && s->GetHeight() > 0 && s->GetLine(0) != nullptr;
}

int OpacityByte(float alpha) {
  if (!(alpha > 0)) return 0;  // also NaN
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

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t CeilDiv(int64_t a, int64_t b) {
  return -FloorDiv(-a, b);
}

// The columns i (any integer) with lo <= p + i * step <= hi, as [begin, end); may be empty.
void SolveSpan(int64_t p, int64_t step, int64_t lo, int64_t hi, int64_t& begin, int64_t& end) {
  if (step == 0) {
    if (p >= lo && p <= hi) {
      begin = INT64_MIN / 4, end = INT64_MAX / 4;
    } else {
      begin = 0, end = 0;
    }
  } else if (step > 0) {
    begin = CeilDiv(lo - p, step);
    end = FloorDiv(hi - p, step) + 1;
  } else {
    begin = CeilDiv(hi - p, step);
    end = FloorDiv(lo - p, step) + 1;
  }
}

int64_t Fixed16(double value) {
  return static_cast<int64_t>(std::floor(value * 65536.0 + 0.5));
}

}  // namespace

CLayerPainter::CLayerPainter(SimdLevel level)
    : kernels_(GetBlendKernels(level)), sampleRow_(GetSampleRow(level)) {}

void CLayerPainter::Draw(ISurface& target, const CLayerDrawInfo& info) {
  if (!HasPixels(&target) || target.GetBytesPerPixel() != 4 || !HasPixels(info.image)) return;
  CSource source;
  source.image = info.image;
  source.bits = info.image->GetPixelBits();
  const int imageWidth = info.image->GetWidth();
  const int imageHeight = info.image->GetHeight();
  if (info.clip.GetWidth() != 0 && info.clip.GetHeight() != 0) {
    source.clipX = info.clip.GetX();
    source.clipY = info.clip.GetY();
    source.clipWidth = info.clip.GetWidth();
    source.clipHeight = info.clip.GetHeight();
  } else {
    source.clipWidth = imageWidth;
    source.clipHeight = imageHeight;
  }
  if (source.clipWidth <= 0 || source.clipHeight <= 0) return;
  source.validX0 = static_cast<int>(std::max<int64_t>(0, -int64_t{source.clipX}));
  source.validY0 = static_cast<int>(std::max<int64_t>(0, -int64_t{source.clipY}));
  source.validX1 =
      static_cast<int>(std::min<int64_t>(source.clipWidth, int64_t{imageWidth} - source.clipX));
  source.validY1 =
      static_cast<int>(std::min<int64_t>(source.clipHeight, int64_t{imageHeight} - source.clipY));
  if (source.validX0 >= source.validX1 || source.validY0 >= source.validY1) return;

  const ISurface* mask = info.mask;
  if (HasPixels(mask) && mask->GetWidth() == imageWidth && mask->GetHeight() == imageHeight &&
      mask->GetPixelBits() != ISurface::PIXEL_X8R8G8B8) {
    source.mask = mask;
  }
  if (!source.mask && source.bits == ISurface::PIXEL_A8) return;  // coverage alone shows nothing
  source.alphaRules = source.mask || source.bits == ISurface::PIXEL_A8R8G8B8;
  source.opacity = OpacityByte(info.alpha);
  if (source.opacity == 0) return;
  source.mode = info.mode;
  source.key = static_cast<uint32_t>(info.colorKey) & 0xFFFFFF;

  const CAffine& m = info.world;
  if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
      !std::isfinite(m.tx) || !std::isfinite(m.ty) || std::fabs(m.tx) > kMaxTranslation ||
      std::fabs(m.ty) > kMaxTranslation) {
    return;
  }
  target.MarkPixelsChanged();
  if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx) &&
      m.ty == std::floor(m.ty)) {
    // A move by whole pixels copies the source pixels exactly; the bilinear weights would brighten
    // them. Every other transform, fractional moves included, is resampled.
    DrawDirect(target, source, static_cast<int64_t>(m.tx), static_cast<int64_t>(m.ty));
  } else {
    DrawTransformed(target, source, m);
  }
}

void CLayerPainter::BlendRow(uint8_t* dst, const uint8_t* src, int count,
                             const CSource& source) const {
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
  const uint8_t* maskPixel = source.mask->GetLine(imageY) + imageX * maskBpp + (maskBpp - 1);
  const uint8_t* pixel = source.image->GetLine(imageY) + imageX * BytesPerPixel(source.bits);
  for (int i = 0; i < count; ++i, out += 4, maskPixel += maskBpp) {
    int imageAlpha = 255;
    if (source.bits == ISurface::PIXEL_A8) {
      out[0] = out[1] = out[2] = 0;
      imageAlpha = *pixel++;
    } else {
      out[0] = pixel[0], out[1] = pixel[1], out[2] = pixel[2];
      if (source.bits == ISurface::PIXEL_A8R8G8B8) imageAlpha = pixel[3];
      pixel += 4;
    }
    out[3] = static_cast<uint8_t>((imageAlpha * (*maskPixel + 1)) >> 8);
  }
  return rowBuffer_.data();
}

void CLayerPainter::DrawDirect(ISurface& target, const CSource& source, int64_t offsetX,
                               int64_t offsetY) {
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
    const uint8_t* src = source.mask ? MaskedRow(source, imageX, imageY, count)
                                     : source.image->GetLine(imageY) + imageX * bpp;
    BlendRow(dst, src, count, source);
  }
}

bool CLayerPainter::BuildGeometry(const CSource& source, const CAffine& m, CGeometry& out) const {
  const double a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
  const double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return true;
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
  constexpr double kLimit = 4.0 * kMaxTranslation;
  auto clampEdge = [&](double v) { return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit)); };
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
  out.du = Fixed16(ia);
  out.dv = Fixed16(ic);
  out.duRow = Fixed16(ib);
  out.dvRow = Fixed16(id);
  return false;
}

void CLayerPainter::DrawTransformed(ISurface& target, const CSource& source, const CAffine& world) {
  // The prepared surface depends on the matrix without its whole-pixel translation, so a layer
  // moved by whole pixels reuses it.
  const double shiftX = std::floor(static_cast<double>(world.tx));
  const double shiftY = std::floor(static_cast<double>(world.ty));
  CAffine local = world;
  local.tx = static_cast<float>(world.tx - shiftX);
  local.ty = static_cast<float>(world.ty - shiftY);
  CCacheKey key{source.image,     source.image->GetRevision(),
                source.mask,      source.mask ? source.mask->GetRevision() : 0,
                source.clipX,     source.clipY,
                source.clipWidth, source.clipHeight,
                local.a,          local.b,
                local.c,          local.d,
                local.tx,         local.ty};
  if (!cache_.valid || !(cache_.key == key)) {
    cache_.valid = false;
    if (BuildGeometry(source, local, cache_.geometry)) return;
    cache_.key = key;
    cache_.valid = true;
    cache_.regionWidth = cache_.regionHeight = 0;
  }
  const CGeometry& g = cache_.geometry;
  const auto sx = static_cast<int64_t>(shiftX), sy = static_cast<int64_t>(shiftY);
  cache_.shiftX = sx, cache_.shiftY = sy;
  const int64_t x0 = std::max(g.x0, -sx), x1 = std::min(g.x1, target.GetWidth() - sx);
  const int64_t y0 = std::max(g.y0, -sy), y1 = std::min(g.y1, target.GetHeight() - sy);
  if (x0 >= x1 || y0 >= y1) return;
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
  const CGeometry& g = cache_.geometry;
  cache_.regionX = x, cache_.regionY = y;
  cache_.regionWidth = width, cache_.regionHeight = height;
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

  const int64_t uLo = int64_t{source.validX0} << 16, uHi = (int64_t{source.validX1} << 16) - 1;
  const int64_t vLo = int64_t{source.validY0} << 16, vHi = (int64_t{source.validY1} << 16) - 1;
  for (int j = 0; j < height; ++j) {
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
  view.x = static_cast<int>(cache_.regionX + cache_.shiftX);
  view.y = static_cast<int>(cache_.regionY + cache_.shiftY);
  view.width = cache_.regionWidth;
  view.height = cache_.regionHeight;
  view.pixels = prepared_.data();
  view.pitch = cache_.regionWidth * 4;
  return view;
}

}  // namespace sorbeth
