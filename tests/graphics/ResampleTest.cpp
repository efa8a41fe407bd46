// The vector samplers against the scalar reference, on rows of samples that start, step and end
// anywhere in an image and its clips, including the last row and column.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "GraphicsTestSupport.h"
#include "graphics/Resample.h"

namespace sorbeth {
namespace {

// Describes the clip [x0, x1) x [y0, y1) of a 4-byte-per-pixel image. Each row pointer already
// points at column x0, while the begin and end fields keep full image coordinates.
CSampleSource SourceOf(const CSurface& image, int x0, int y0, int x1, int y1) {
  CSampleSource s;
  s.imageBits = image.GetPixelBits();
  s.columnBegin = x0, s.columnEnd = x1, s.rowBegin = y0, s.rowEnd = y1;
  for (int y = y0; y < y1; ++y) s.imageRows.push_back(image.GetLine(y) + x0 * 4);
  s.uniformRows = true;
  s.imagePitch = image.GetPitch();
  return s;
}

// u and v are 16.16 fixed point. The pixel is the value shifted right by 16, and it must lie
// inside the clip's half-open ranges.
bool Inside(const CSampleSource& s, int64_t u, int64_t v) {
  return (u >> 16) >= s.columnBegin && (u >> 16) < s.columnEnd && (v >> 16) >= s.rowBegin &&
         (v >> 16) < s.rowEnd;
}

TEST(Resample, VectorSamplersMatchTheScalarReference) {
  CSurface image;
  test::FillPattern(image, ISurface::PIXEL_A8R8G8B8, 70, 40, 31);
  std::mt19937 random(5);
  struct Area {
    int x0, y0, x1, y1;
  } areas[] = {{0, 0, 70, 40}, {3, 5, 20, 9}, {68, 0, 70, 40}, {0, 38, 70, 40}};
  for (const Area& area : areas) {
    const CSampleSource source = SourceOf(image, area.x0, area.y0, area.x1, area.y1);
    for (int trial = 0; trial < 400; ++trial) {
      // Starting points cover every sub-pixel position in the clip; for x0 = 68 they run from
      // 68<<16 to (70<<16)-1. Steps reach 0x18000, one and a half pixels, in either direction, and
      // dv takes a quarter of its draw.
      std::uniform_int_distribution<int64_t> ux(int64_t{area.x0} << 16,
                                                (int64_t{area.x1} << 16) - 1);
      std::uniform_int_distribution<int64_t> vy(int64_t{area.y0} << 16,
                                                (int64_t{area.y1} << 16) - 1);
      std::uniform_int_distribution<int64_t> step(-0x18000, 0x18000);
      const int64_t u = ux(random), v = vy(random), du = step(random), dv = step(random) / 4;
      int count = 0;
      while (count < 60 && Inside(source, u + count * du, v + count * dv)) ++count;
      // Four spare bytes preset to 0xAB expose a sampler that writes one pixel past count.
      std::vector<uint8_t> want(count * 4 + 4, 0xAB), got;
      SampleRowScalar(source, u, v, du, dv, count, want.data());
      for (SimdLevel level : {SimdLevel::kSse2, SimdLevel::kAvx2}) {
        got.assign(count * 4 + 4, 0xAB);
        GetSampleRow(level)(source, u, v, du, dv, count, got.data());
        ASSERT_EQ(got, want) << "level " << int(level) << " area " << area.x0 << "," << area.y0
                             << " u " << u << " v " << v << " du " << du << " dv " << dv
                             << " count " << count;
      }
    }
  }
}

}  // namespace
}  // namespace sorbeth
