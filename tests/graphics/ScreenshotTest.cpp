/*
 * Checks the screenshot helpers against reference halving and scaling written out in this file. It
 * also checks that a PNG screenshot equals the reference-scaled crop of the held surface, and
 * tests file-name completion and folder creation. The functions under test return false on
 * success.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "GraphicsTestSupport.h"
#include "graphics/Png.h"
#include "graphics/Screenshot.h"
#include "support/TestSupport.h"

namespace sorbeth {
namespace {

// Halving and scaling written out from their definitions.
void ReferenceHalve(const CSurface& in, CSurface& out) {
  // Odd sizes round up, and the at lambda clamps to the last row or column, so an odd edge
  // averages the edge pixel with itself. Each output byte is the rounded mean of a 2 x 2 block,
  // (a+b+c+d+2)/4.
  const int w = (in.GetWidth() + 1) / 2, h = (in.GetHeight() + 1) / 2;
  out.Init(w, h, in.GetPixelBits(), 0);
  auto at = [&](int x, int y, int c) {
    x = std::min(x, in.GetWidth() - 1), y = std::min(y, in.GetHeight() - 1);
    return in.GetLine(y)[x * 4 + c];
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        out.GetLine(y)[x * 4 + c] =
            static_cast<uint8_t>((at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                  at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c) + 2) /
                                 4);
      }
    }
  }
}

void ReferenceScale(const CSurface& source, int w, int h, CSurface& out) {
  const CSurface* in = &source;
  CSurface steps[8];
  int n = 0;
  // Halves while the target is under half the current size on either axis. For 41 x 29 to 9 x 7
  // this gives 21 x 15, then 11 x 8, where 18 < 11 and 14 < 8 both fail and the loop stops.
  while (w * 2 < in->GetWidth() || h * 2 < in->GetHeight()) {
    ReferenceHalve(*in, steps[n]);
    in = &steps[n++];
  }
  out.Init(w, h, ISurface::PIXEL_X8R8G8B8, 0);
  // An axis that keeps its size steps one whole pixel.
  const long stepX = in->GetWidth() == w ? 0x10000 : long(in->GetWidth()) * 0xFFFF / w;
  const long stepY = in->GetHeight() == h ? 0x10000 : long(in->GetHeight()) * 0xFFFF / h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const long sx = x * stepX, sy = y * stepY;
      const int ix = int(sx >> 16), iy = int(sy >> 16);
      // fx and fy keep the top 8 of the 16 fraction bits. The four bilinear weights then sum to
      // 65536, which the shift right by 16 divides out.
      const int fx = int(sx >> 8) & 255, fy = int(sy >> 8) & 255;
      const int ix1 = std::min(ix + 1, in->GetWidth() - 1),
                iy1 = std::min(iy + 1, in->GetHeight() - 1);
      for (int c = 0; c < 4; ++c) {
        const int v = in->GetLine(iy)[ix * 4 + c] * (256 - fx) * (256 - fy) +
                      in->GetLine(iy)[ix1 * 4 + c] * fx * (256 - fy) +
                      in->GetLine(iy1)[ix * 4 + c] * (256 - fx) * fy +
                      in->GetLine(iy1)[ix1 * 4 + c] * fx * fy;
        out.GetLine(y)[x * 4 + c] = static_cast<uint8_t>(v >> 16);
      }
    }
  }
}

TEST(Screenshot, HalvingAndScalingFollowTheirFormulas) {
  CSurface source;
  test::FillPattern(source, ISurface::PIXEL_X8R8G8B8, 41, 29, 5);
  struct Size {
    int w, h;
  } sizes[] = {{41, 29}, {60, 40}, {30, 20}, {20, 14}, {9, 7}, {3, 28}, {1, 1}, {41, 10}, {7, 29}};
  for (const Size& size : sizes) {
    CSurface got, want;
    // ScaleSurface's result must match the reference byte for byte at every size, upward and
    // downward.
    ASSERT_FALSE(ScaleSurface(source, size.w, size.h, got));
    ReferenceScale(source, size.w, size.h, want);
    EXPECT_EQ(test::CompareImages(got, want, "scale"), "") << size.w << "x" << size.h;
  }
  // At its own size the surface comes out unchanged, every byte.
  CSurface same;
  ASSERT_FALSE(ScaleSurface(source, 41, 29, same));
  EXPECT_EQ(test::CompareImages(same, source, "identity"), "");
  CSurface halved, want;
  ASSERT_FALSE(HalveSurface(source, halved));
  ReferenceHalve(source, want);
  EXPECT_EQ(test::CompareImages(halved, want, "halve"), "");
  EXPECT_EQ(halved.GetWidth(), 21);
  CSurface out;
  // A zero width is refused.
  EXPECT_TRUE(ScaleSurface(source, 0, 5, out));
}

TEST(Screenshot, PngOfTheHeldCaptureWithoutItsMargins) {
  CSurface held;
  test::FillPattern(held, ISurface::PIXEL_X8R8G8B8, 100, 60, 8);
  // Alpha is set to 255 before the comparison, because X8R8G8B8 loads back with 255 in that byte.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 100; ++x) held.GetLine(y)[x * 4 + 3] = 255;
  }
  std::string png;
  // The arguments are margins of 10 and 5 and a 40 x 25 target. The expected image crops those
  // margins from both sides, 100-2*10 = 80 by 60-2*5 = 50, then scales the crop with the
  // reference.
  ASSERT_FALSE(MakeScreenshotPng(held, 10, 5, 40, 25, png));
  CSurface cropped, want, got;
  ASSERT_FALSE(CropSurface(held, 10, 5, 80, 50, cropped));
  EXPECT_EQ(cropped.GetPixel(CPoint(0, 0)), held.GetPixel(CPoint(10, 5)));
  ReferenceScale(cropped, 40, 25, want);
  CMemoryImageStream stream(png);
  ASSERT_FALSE(CPng().Load(&got, stream));
  EXPECT_EQ(test::CompareImages(got, want, "screenshot"), "");

  CSurface empty;
  EXPECT_TRUE(MakeScreenshotPng(empty, 0, 0, 40, 25, png));
  EXPECT_TRUE(MakeScreenshotPng(held, 50, 0, 40, 25, png));    // margins leave nothing
  EXPECT_FALSE(MakeScreenshotPng(held, -8, -3, 40, 25, png));  // cut-off sides: no margins
}

TEST(Screenshot, FileNamesAndFolders) {
  // A name without an extension gets .png and an existing extension is kept. A dot in a folder
  // name does not count as the file's extension, with either separator.
  EXPECT_EQ(ScreenshotFileName("shot"), "shot.png");
  EXPECT_EQ(ScreenshotFileName("shot.bmp"), "shot.bmp");
  EXPECT_EQ(ScreenshotFileName("save.d/shot"), "save.d/shot.png");
  EXPECT_EQ(ScreenshotFileName("save.d\\shot"), "save.d\\shot.png");

  test::CTempDir save;
  // Missing folders along the path are created before the file is written.
  ASSERT_FALSE(WriteScreenshotFile(save.Path(), "thumbs/slot1/shot", "PNGDATA"));
  EXPECT_EQ(test::ReadFileBytes(save / "thumbs/slot1/shot.png"), "PNGDATA");
  ASSERT_FALSE(WriteScreenshotFile(save.Path(), "a\\b", "X"));
  // A backslash in the name becomes a folder separator.
  EXPECT_EQ(test::ReadFileBytes(save / "a/b.png"), "X");
  test::WriteFileBytes(save / "file", "");
  EXPECT_TRUE(WriteScreenshotFile(save.Path(), "file/shot", "X"));  // a file where a folder must be
}

}  // namespace
}  // namespace sorbeth
