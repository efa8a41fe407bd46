// Whole layer draws against a reference written straight from the drawing rules: an exact copy
// for a move by whole pixels, otherwise 16.16 inverse sampling with the bilinear weights (capped
// at 255), masks, the blend rule of each mode and opacity, the colour key and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "graphics/BlendRules.h"
#include "graphics/LayerPainter.h"
#include "graphics/Surface.h"

namespace sorbeth {
namespace {

// ---- the reference ----------------------------------------------------------------------------

int Saturate(int v) {
  // Caps only at 255; values below 0 pass through unchanged.
  return v > 255 ? 255 : v;
}

// d and s are destination and source bytes, a is the source alpha and o the opacity already
// rounded to 1..255. For example, normal mode with alpha and o = 255 gives d = 100, s = 200, a =
// 128 → 100 + (100 * 128 >> 8) = 150.
int Rule(int mode, bool alphaSource, int d, int s, int a, int o) {
  // The colour key mode mixes by opacity alone and ignores alpha.
  if (mode == kLayerColorKey) return o == 255 ? s : d + (o * (s - d) >> 8);
  // Any mode outside the four blends, such as 9, draws as normal.
  if (mode != kLayerAdd && mode != kLayerMultiply && mode != kLayerScreen) mode = kLayerNormal;
  if (alphaSource) {
    // Full opacity has its own formulas because the general ones lose a step. 255 * 200 >> 8 is
    // 199, while this branch keeps 200.
    if (o == 255) {
      switch (mode) {
        case kLayerNormal:
          return d + ((s - d) * a >> 8);
        case kLayerAdd:
          return Saturate(d + s * a / 256);
        case kLayerScreen: {
          int t = s * a / 256;
          return Saturate(d + t - t * d / 256);
        }
        default:
          // Multiply scales d by the alpha-weighted inverse of the source's darkness.
          return d * (255 - ((255 - s) * a >> 8)) >> 8;
      }
    }
    switch (mode) {
      case kLayerNormal:
        return d + (((o * (s - d) >> 8) * a) >> 8);
      case kLayerAdd:
        return Saturate(d + ((o * s >> 8) * a >> 8));
      case kLayerScreen: {
        int t = (o * s >> 8) * a >> 8;
        return Saturate(d + t - (t * d >> 8));
      }
      default:
        return d * (255 - (((o * (255 - s) >> 8) * a) >> 8)) >> 8;
    }
  }
  if (o == 255) {
    switch (mode) {
      case kLayerNormal:
        return s;
      case kLayerAdd:
        return Saturate(d + s);
      case kLayerScreen:
        return Saturate(d + s - s * d / 256);
      default:
        // Even white on white loses one step: 255 * 255 >> 8 = 254.
        return d * s >> 8;
    }
  }
  switch (mode) {
    case kLayerNormal:
      return d + (o * (s - d) >> 8);
    case kLayerAdd:
      return Saturate(d + (o * s >> 8));
    case kLayerScreen: {
      int t = o * s >> 8;
      return Saturate(d + t - (t * d >> 8));
    }
    default:
      return d * (255 - (o * (255 - s) >> 8)) >> 8;
  }
}

struct CPixel {
  int c[4] = {0, 0, 0, 0};  // B, G, R, A
};

// Byte `ch` of image pixel (x, y); a coverage image reads as black with its coverage as alpha.
int ImageByte(const ISurface& s, int x, int y, int ch) {
  const uint8_t* row = s.GetLine(y);
  // A coverage image has no colour bytes, so B, G and R read as 0.
  if (s.GetPixelBits() == ISurface::PIXEL_A8) return ch == 3 ? row[x] : 0;
  return row[x * 4 + ch];
}

// A one-byte mask gives its byte; a 32-bit mask gives its alpha byte.
int MaskByte(const ISurface& m, int x, int y) {
  const uint8_t* row = m.GetLine(y);
  return m.GetBytesPerPixel() == 1 ? row[x] : row[x * 4 + 3];
}

// Writes the expected result of a layer draw into target, one destination pixel at a time, with
// the same integer rules the painter must follow bit for bit. Whole-pixel moves copy. Every other
// matrix maps each destination pixel back into the image in 16.16 fixed point and samples
// bilinearly.
void ReferenceDraw(CSurface& target, const CLayerDrawInfo& info) {
  const ISurface& img = *info.image;
  int cx = 0, cy = 0, cw = img.GetWidth(), ch = img.GetHeight();
  // A clip with zero width or height stands for the whole image. A negative size is taken as given
  // and leaves an empty valid area.
  if (info.clip.GetWidth() != 0 && info.clip.GetHeight() != 0) {
    cx = info.clip.GetX(), cy = info.clip.GetY();
    cw = info.clip.GetWidth(), ch = info.clip.GetHeight();
  }
  // The valid area: the source rectangle's pixels that lie in the image (local coordinates).
  const int vx0 = std::max(0, -cx), vy0 = std::max(0, -cy);
  const int vx1 = std::min(cw, img.GetWidth() - cx), vy1 = std::min(ch, img.GetHeight() - cy);
  const ISurface* mask = info.mask;
  // A mask whose size differs from the image is ignored entirely, not clipped.
  if (mask && (mask->GetWidth() != img.GetWidth() || mask->GetHeight() != img.GetHeight())) {
    mask = nullptr;
  }
  const auto bits = img.GetPixelBits();
  // A coverage image without a mask has nothing to draw.
  if (!mask && bits == ISurface::PIXEL_A8) return;
  // An opaque image without a mask blends its colour unweighted, with no alpha.
  const bool alphaSource = mask || bits == ISurface::PIXEL_A8R8G8B8;
  // Rounds half up and caps at 255, so 254.6 → 255, 128 stays 128 and 0.4 → 0, which draws
  // nothing.
  const int o = std::min(255, static_cast<int>(std::floor(info.alpha + 0.5)));
  if (o <= 0) return;

  // The source pixel at local (lx, ly) as drawn: with a mask its alpha is a * (m + 1) >> 8.
  auto sourcePixel = [&](int lx, int ly) {
    CPixel p;
    for (int k = 0; k < 4; ++k) p.c[k] = ImageByte(img, cx + lx, cy + ly, k);
    if (mask) {
      const int a = bits == ISurface::PIXEL_X8R8G8B8 ? 255 : p.c[3];
      // With m = 255 the alpha is kept; with m = 0, even a = 255 gives 255 >> 8 = 0.
      p.c[3] = a * (MaskByte(*mask, cx + lx, cy + ly) + 1) >> 8;
    }
    return p;
  };
  auto blendPixel = [&](int px, int py, const CPixel& p) {
    // Pixels of zero alpha leave the destination untouched, except in colour key mode.
    if (alphaSource && p.c[3] == 0 && info.mode != kLayerColorKey) return;
    uint8_t* d = target.GetLine(py) + px * 4;
    // The source's B, G, R are packed as 0xRRGGBB and compared with the key's low 24 bits. A match
    // skips the pixel.
    if (info.mode == kLayerColorKey &&
        (p.c[0] | p.c[1] << 8 | p.c[2] << 16) == (info.colorKey & 0xFFFFFF)) {
      return;
    }
    for (int k = 0; k < 3; ++k)
      d[k] = static_cast<uint8_t>(Rule(info.mode, alphaSource, d[k], p.c[k], p.c[3], o));
    // Only normal mode with an unmasked opaque source at full opacity copies the fourth byte.
    // Every other case keeps the destination's.
    if (!alphaSource && info.mode != kLayerColorKey && info.mode != kLayerAdd &&
        info.mode != kLayerMultiply && info.mode != kLayerScreen && o == 255) {
      d[3] = static_cast<uint8_t>(p.c[3]);  // the plain copy takes all four bytes
    }
  };

  const CAffine& m = info.world;
  // An identity matrix with whole-pixel translation takes the copy path. Exact float equality
  // decides it, and the -0.0 that Matrix gives for b counts as 0.
  if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx) &&
      m.ty == std::floor(m.ty)) {
    const int ox = static_cast<int>(m.tx), oy = static_cast<int>(m.ty);
    for (int py = 0; py < target.GetHeight(); ++py) {
      for (int px = 0; px < target.GetWidth(); ++px) {
        const int lx = px - ox, ly = py - oy;
        // With the move (3, -2), target pixel (3, 0) reads local pixel (0, 2).
        if (lx >= vx0 && lx < vx1 && ly >= vy0 && ly < vy1) blendPixel(px, py, sourcePixel(lx, ly));
      }
    }
    return;
  }
  // Inverse of the matrix without its whole-pixel translation; 16.16 start at the pixel centre
  // (0.5, 0.5) minus half a pixel, steps per column and per row.
  const double sx = std::floor(m.tx), sy = std::floor(m.ty);
  // The fraction passes through float, as the matrix's own floats do.
  const double tx = static_cast<float>(m.tx - sx), ty = static_cast<float>(m.ty - sy);
  const double det = double(m.a) * m.d - double(m.b) * m.c;
  // The inverse of the 2 x 2 part. A zero determinant gives infinities here.
  const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  auto fixed = [](double v) { return static_cast<int64_t>(std::floor(v * 65536.0 + 0.5)); };
  // Half-pixel move example: tx = 0.5, so u0 = fixed(-0.5) = -32768. Target column 2 lands at ix =
  // -1 and is skipped. Column 3 has u = 32768, giving ix = 0 and fx = 128, an equal mix of source
  // columns 0 and 1.
  const int64_t u0 = fixed(ia * (0.5 - tx) + ib * (0.5 - ty) - 0.5);
  const int64_t v0 = fixed(ic * (0.5 - tx) + id * (0.5 - ty) - 0.5);
  const int64_t du = fixed(ia), dv = fixed(ic), duRow = fixed(ib), dvRow = fixed(id);
  for (int py = 0; py < target.GetHeight(); ++py) {
    for (int px = 0; px < target.GetWidth(); ++px) {
      // Column and row counted from the whole-pixel offset, in 64 bits so huge offsets cannot
      // overflow.
      const int64_t bx = px - static_cast<int64_t>(sx), by = py - static_cast<int64_t>(sy);
      const int64_t u = u0 + bx * du + by * duRow, v = v0 + bx * dv + by * dvRow;
      // The integer part of the 16.16 position, rounded down by the arithmetic shift.
      const int ix = static_cast<int>(u >> 16), iy = static_cast<int>(v >> 16);
      if (ix < vx0 || ix >= vx1 || iy < vy0 || iy >= vy1) continue;  // outside: not drawn
      CPixel p;
      // The last valid column or row has no right or lower neighbour inside the valid area, so it
      // is sampled unfiltered.
      if (ix == vx1 - 1 || iy == vy1 - 1) {
        p = sourcePixel(ix, iy);  // last row or column: the nearest pixel
      } else {
        // The top eight bits of each fraction.
        const int fx = (u >> 8) & 0xFF, fy = (v >> 8) & 0xFF;
        // At fx = fy = 0 the weights are 256, 1, 1 and 1, which add to 259. A white neighbourhood
        // then gives 255 * 259 >> 8 = 257, which Saturate caps.
        const int w00 = ((255 - fx) * (256 - fy) >> 8) + 1, w10 = (fx * (256 - fy) >> 8) + 1;
        const int w01 = ((255 - fx) * (fy + 1) >> 8) + 1, w11 = (fx * (fy + 1) >> 8) + 1;
        auto bilinear = [&](auto byteAt) {
          return Saturate((byteAt(ix, iy) * w00 + byteAt(ix + 1, iy) * w10 + byteAt(ix, iy + 1) * w01 +
                      byteAt(ix + 1, iy + 1) * w11) >>
                     8);
        };
        for (int k = 0; k < 4; ++k) {
          p.c[k] = bilinear([&](int x, int y) { return ImageByte(img, cx + x, cy + y, k); });
        }
        if (mask) {
          const int a = bits == ISurface::PIXEL_X8R8G8B8 ? 255 : p.c[3];
          // The mask is filtered on its own, then applied to the filtered alpha as in sourcePixel.
          const int mv = bilinear([&](int x, int y) { return MaskByte(*mask, cx + x, cy + y); });
          p.c[3] = Saturate(a * (mv + 1) >> 8);
        }
      }
      blendPixel(px, py, p);
    }
  }
}

// ---- fixtures -----------------------------------------------------------------------------------

using test::FillPattern;

// The images of a failure are written under the running test's name.
std::string FirstDifference(const CSurface& got, const CSurface& want) {
  return test::CompareImages(got, want,
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// Rotation by degrees, with sx scaling the first column (a, c) and sy the second (b, d). With 0
// degrees and a scale of 1, a = d = 1 exactly.
CAffine Matrix(double degrees, double sx, double sy, double tx, double ty) {
  const double r = degrees * 3.14159265358979 / 180;
  CAffine m;
  m.a = static_cast<float>(std::cos(r) * sx), m.b = static_cast<float>(-std::sin(r) * sy);
  m.c = static_cast<float>(std::sin(r) * sx), m.d = static_cast<float>(std::cos(r) * sy);
  m.tx = static_cast<float>(tx), m.ty = static_cast<float>(ty);
  return m;
}

// All images are 17 x 13 with distinct seeds. wrongMask is 16 wide so the size rule drops it, and
// wideMask is 32-bit so its alpha byte serves as the mask.
struct CScene {
  CSurface alphaImage, opaqueImage, coverageImage, mask, wrongMask, wideMask;
  CScene() {
    FillPattern(alphaImage, ISurface::PIXEL_A8R8G8B8, 17, 13, 1);
    FillPattern(opaqueImage, ISurface::PIXEL_X8R8G8B8, 17, 13, 2);
    FillPattern(coverageImage, ISurface::PIXEL_A8, 17, 13, 3);
    FillPattern(mask, ISurface::PIXEL_A8, 17, 13, 4);
    FillPattern(wrongMask, ISurface::PIXEL_A8, 16, 13, 5);
    FillPattern(wideMask, ISurface::PIXEL_A8R8G8B8, 17, 13, 6);
  }
};

// Both targets start from the same seed-99 pattern, so any difference comes from the draw itself.
void ExpectSameAsReference(const CLayerDrawInfo& info, SimdLevel level, const std::string& what) {
  CSurface got, want;
  FillPattern(got, ISurface::PIXEL_X8R8G8B8, 40, 32, 99);
  FillPattern(want, ISurface::PIXEL_X8R8G8B8, 40, 32, 99);
  CLayerPainter painter(level);
  painter.Draw(got, info);
  ReferenceDraw(want, info);
  const std::string diff = FirstDifference(got, want);
  // ASSERT returns only from this helper; callers check HasFatalFailure to stop.
  ASSERT_EQ(diff, "") << what;
}

// ---- tests --------------------------------------------------------------------------------------

TEST(LayerPainter, EveryModeOpacitySourceAndMatrixMatchesTheRules) {
  CScene scene;
  struct Source {
    const char* name;
    const ISurface* image;
    const ISurface* mask;
  } sources[] = {
      {"alpha", &scene.alphaImage, nullptr},
      {"opaque", &scene.opaqueImage, nullptr},
      {"coverage", &scene.coverageImage, nullptr},  // draws nothing
      {"alpha+mask", &scene.alphaImage, &scene.mask},
      {"opaque+mask", &scene.opaqueImage, &scene.mask},
      {"coverage+mask", &scene.coverageImage, &scene.mask},
      {"alpha+32-bit mask", &scene.alphaImage, &scene.wideMask},
      {"opaque+mask of another size", &scene.opaqueImage, &scene.wrongMask},
  };
  struct Transform {
    const char* name;
    CAffine m;
  } transforms[] = {
      {"moved", Matrix(0, 1, 1, 3, -2)},
      {"half-pixel move", Matrix(0, 1, 1, 2.5, 1.4)},
      {"scaled 2", Matrix(0, 2, 2, 1.25, 0.5)},
      {"scaled 0.6", Matrix(0, 0.6, 0.6, 4, 3)},
      {"rotated 30, 150 %", Matrix(30, 1.5, 1.5, 15.3, -1.7)},
      {"mirrored", Matrix(0, -1, 1, 20, 2)},
      {"rotated 90", Matrix(90, 1, 1, 30, 1)},
  };
  // No clip, a clip inside the image, and one reaching past its top-left and bottom edges.
  const CRect clips[] = {CRect(), CRect(2, 3, 10, 8), CRect(-2, -3, 12, 20)};
  const int modes[] = {kLayerNormal, kLayerAdd, kLayerMultiply, kLayerColorKey, kLayerScreen, 9};
  // 254.6 rounds to full opacity and 0.4 to nothing, which tests the rounding at both ends.
  const float alphas[] = {255, 254.6f, 128, 0.4f};
  for (const Source& src : sources) {
    for (const Transform& t : transforms) {
      for (const CRect& clip : clips) {
        for (int mode : modes) {
          for (float alpha : alphas) {
            CLayerDrawInfo info;
            info.image = src.image;
            info.mask = src.mask;
            info.clip = clip;
            info.world = t.m;
            info.alpha = alpha;
            info.mode = mode;
            // The key is taken from image pixel (5, 5), so keyed pixels occur. For the coverage
            // image it is black.
            info.colorKey = ImageByte(*src.image, 5, 5, 0) | ImageByte(*src.image, 5, 5, 1) << 8 |
                            ImageByte(*src.image, 5, 5, 2) << 16;
            ExpectSameAsReference(info, DetectSimdLevel(),
                                  std::string(src.name) + ", " + t.name + ", clip " +
                                      std::to_string(clip.GetX()) + ", mode " +
                                      std::to_string(mode) + ", alpha " + std::to_string(alpha));
            // The loops run 8 x 7 x 3 x 6 x 4 = 4032 draws. Stopping at the first failure avoids a
            // flood of messages and written images.
            if (::testing::Test::HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

TEST(LayerPainter, EverySimdLevelDrawsTheSamePixels) {
  CScene scene;
  // Each level must match the reference, and so each other, with and without a mask.
  for (SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2}) {
    for (const ISurface* mask :
         {static_cast<const ISurface*>(nullptr), static_cast<const ISurface*>(&scene.mask)}) {
      CLayerDrawInfo info;
      info.image = &scene.alphaImage;
      info.mask = mask;
      info.world = Matrix(-20, 1.7, 1.2, 6.6, 2.1);
      info.alpha = 200;
      ExpectSameAsReference(info, level, "level " + std::to_string(static_cast<int>(level)));
    }
  }
}

TEST(LayerPainter, WhiteStaysWhiteWhenScaled) {
  // The weights add up to more than 256: without the cap a white channel would wrap to 2.
  CSurface white, target;
  white.Init(8, 8, ISurface::PIXEL_X8R8G8B8, 0);
  white.Fill(static_cast<int>(0xFFFFFFFF));
  target.Init(20, 20, ISurface::PIXEL_X8R8G8B8, 0);
  CLayerDrawInfo info;
  info.image = &white;
  // A scale of 1.5 with a 0.3 offset puts bilinear weights on every interior pixel.
  info.world = Matrix(0, 1.5, 1.5, 0.3, 0.3);
  CLayerPainter().Draw(target, info);
  EXPECT_EQ(target.GetPixel(CPoint(5, 5)) & 0xFFFFFF, 0xFFFFFF);
  // Pixel (1, 8) also lies inside the drawn area and must stay white.
  EXPECT_EQ(target.GetPixel(CPoint(1, 8)) & 0xFFFFFF, 0xFFFFFF);
}

TEST(LayerPainter, NaturalSizeCopiesTheImageExactly) {
  CScene scene;
  CSurface target;
  target.Init(17, 13, ISurface::PIXEL_X8R8G8B8, 0);
  CLayerDrawInfo info;
  // With no matrix or clip set, the draw must be a plain copy.
  info.image = &scene.opaqueImage;
  CLayerPainter().Draw(target, info);
  // Compares the whole buffer from the first line onward, fourth bytes included.
  EXPECT_EQ(std::memcmp(target.GetLine(0), scene.opaqueImage.GetLine(0), 17 * 13 * 4), 0);
}

TEST(LayerPainter, RotatedOpaqueImageLeavesTheCornersOfItsBoxAlone) {
  CScene scene;
  CSurface target;
  target.Init(40, 40, ISurface::PIXEL_X8R8G8B8, 0);
  target.Fill(0x00123456);
  CLayerDrawInfo info;
  info.image = &scene.opaqueImage;
  info.world = Matrix(45, 1, 1, 20, 2);
  CLayerPainter().Draw(target, info);
  // Only the exact fill value, fourth byte included, shows that the pixel was left alone.
  EXPECT_EQ(target.GetPixel(CPoint(9, 3)), 0x00123456);  // inside the box, outside the quad
  EXPECT_NE(target.GetPixel(CPoint(20, 10)), 0x00123456);
}

TEST(LayerPainter, ReusedPreparedSurfaceGivesTheSamePixelsAsAFreshOne) {
  CScene scene;
  CLayerDrawInfo info;
  info.image = &scene.alphaImage;
  info.mask = &scene.mask;
  info.world = Matrix(25, 1.3, 1.3, 10.25, -3.5);
  CLayerPainter reused;
  CSurface small, big, fresh;
  FillPattern(small, ISurface::PIXEL_X8R8G8B8, 12, 9, 7);
  // Only the part of the image that lands on the 12 x 9 target gets resampled, so the prepared
  // view is at most 12 wide.
  reused.Draw(small, info);  // resamples only what lands on the small target
  const auto firstView = reused.GetPreparedView();
  EXPECT_LE(firstView.width, 12);

  // A whole-pixel shift keeps the fractional position, so the prepared pixels can be reused. The
  // bigger target must still come out the same as a fresh painter's.
  info.world.tx += 3, info.world.ty += 5;  // whole pixels: the same prepared pixels, moved
  FillPattern(big, ISurface::PIXEL_X8R8G8B8, 40, 32, 8);
  FillPattern(fresh, ISurface::PIXEL_X8R8G8B8, 40, 32, 8);
  reused.Draw(big, info);
  CLayerPainter().Draw(fresh, info);
  EXPECT_EQ(FirstDifference(big, fresh), "");

  // Changed image pixels are resampled even though nothing else changed.
  scene.alphaImage.Lock();
  // Flips the top bit of the blue byte of pixel (7, 6). The prepared pixels must notice the
  // change.
  scene.alphaImage.GetLine(6)[7 * 4] ^= 0x80;
  scene.alphaImage.Unlock();
  FillPattern(big, ISurface::PIXEL_X8R8G8B8, 40, 32, 8);
  FillPattern(fresh, ISurface::PIXEL_X8R8G8B8, 40, 32, 8);
  reused.Draw(big, info);
  CLayerPainter().Draw(fresh, info);
  EXPECT_EQ(FirstDifference(big, fresh), "");
}

TEST(LayerPainter, DegenerateAndEmptyDrawsChangeNothing) {
  CScene scene;
  CSurface target, before;
  FillPattern(target, ISurface::PIXEL_X8R8G8B8, 20, 20, 9);
  FillPattern(before, ISurface::PIXEL_X8R8G8B8, 20, 20, 9);
  CLayerPainter painter;
  CLayerDrawInfo info;
  info.image = &scene.alphaImage;
  // A zero x scale makes the matrix singular.
  info.world = Matrix(0, 0, 1, 0, 0);  // zero width
  painter.Draw(target, info);
  // A NaN and then a huge translation have no sensible pixel position. Both must draw nothing.
  info.world = Matrix(0, 1, 1, NAN, 0);
  painter.Draw(target, info);
  info.world = Matrix(0, 1, 1, 1e12, 0);
  painter.Draw(target, info);
  info.world = Matrix(0, 1, 1, 0, 0);
  info.clip = CRect(30, 0, 5, 5);  // entirely outside the image
  painter.Draw(target, info);
  // A negative clip width leaves an empty source rectangle.
  info.clip = CRect(0, 0, -5, 5);
  painter.Draw(target, info);
  EXPECT_EQ(FirstDifference(target, before), "");

  CSurface coverageTarget, empty;
  coverageTarget.Init(4, 4, ISurface::PIXEL_A8, 0);
  info.clip = CRect();
  // Only 32-bit targets are drawn into, so this target is left as it was.
  painter.Draw(coverageTarget, info);  // not a 32-bit target
  info.image = &empty;
  // An image that was never initialised draws nothing.
  painter.Draw(target, info);
  EXPECT_EQ(FirstDifference(target, before), "");
}

}  // namespace
}  // namespace sorbeth
