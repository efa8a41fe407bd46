/*
 * Checks the JPEG decoder in several ways. Its output is compared with reference decodes of shared
 * test files, and decodes that carry the same coefficients are compared with each other.
 * Unsupported, truncated, bit-flipped and oversized inputs must be refused without crashing or
 * allocating much. A separate alpha plane must land in the fourth byte. Files come from the shared
 * test data, or from EncodeJpeg on the Gradient helper, and are decoded through DecodeJpg or
 * LoadImageFile. Both of those return true on failure. Compare, CompareLuma and ReferenceRgb turn
 * the decoder's B, G, R surfaces and the references into mean and maximum byte differences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "graphics/Jpg.h"
#include "graphics/Png.h"
#include "support/HostileImages.h"
#include "support/JpegEncoder.h"
#include "support/ProcessProbes.h"
#include "support/TestSupport.h"

namespace sorbeth {
namespace {

namespace fs = std::filesystem;

fs::path Jpeg() {
  return test::SharedTestData() / "jpeg";
}

// Wraps the bytes in a memory stream. As with the loader, true means the decode failed.
bool DecodeJpg(const std::string& bytes, ISurface& out) {
  CMemoryImageStream stream(bytes.data(), bytes.size());
  return CJpg().Load(&out, stream);
}

using test::EncodeJpeg;

// Interleaved bytes with value (9x + 5y + 60c + seed) & 0xFF. For example, x = 1, y = 2, c = 1 and
// seed 0 give 79.
std::vector<uint8_t> Gradient(int width, int height, int components, int seed) {
  std::vector<uint8_t> v;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c)
        v.push_back(static_cast<uint8_t>((x * 9 + y * 5 + c * 60 + seed) & 0xFF));
    }
  }
  return v;
}

// Differences of our B, G, R bytes to a reference in R, G, B order with `stride` bytes a pixel.
struct CDifference {
  // Mean absolute difference over every compared value.
  double mean = 0;
  // Largest absolute difference of any single value.
  int max = 0;
};

CDifference Compare(const ISurface& s, const uint8_t* reference, int stride, int channels) {
  CDifference d;
  long sum = 0, count = 0;
  for (int y = 0; y < s.GetHeight(); ++y) {
    for (int x = 0; x < s.GetWidth(); ++x) {
      // The reference is laid out row by row with the surface's own width, stride bytes per pixel.
      const uint8_t* ref = reference + (size_t(y) * s.GetWidth() + x) * stride;
      for (int c = 0; c < channels; ++c) {
        // A one-byte surface offers its grey byte for every channel. A four-byte pixel is B, G, R,
        // so channel c (R first) reads byte 2 - c.
        const int ours = s.GetBytesPerPixel() == 1 ? s.GetLine(y)[x] : s.GetLine(y)[x * 4 + 2 - c];
        const int diff = std::abs(ours - ref[c]);
        sum += diff, ++count;
        d.max = std::max(d.max, diff);
      }
    }
  }
  // The mean runs over channels as well as pixels.
  d.mean = double(sum) / count;
  return d;
}

// Differences of luma (0.299 R + 0.587 G + 0.114 B), which chroma upsampling does not change.
CDifference CompareLuma(const ISurface& s, const uint8_t* reference, int stride) {
  CDifference d;
  double sum = 0;
  for (int y = 0; y < s.GetHeight(); ++y) {
    for (int x = 0; x < s.GetWidth(); ++x) {
      const uint8_t* ref = reference + (size_t(y) * s.GetWidth() + x) * stride;
      const uint8_t* p = s.GetLine(y) + x * 4;
      // The surface stores B, G, R, so p[2] is red, while the reference holds R, G, B in
      // ref[0..2].
      const double ours = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
      const double theirs = 0.299 * ref[0] + 0.587 * ref[1] + 0.114 * ref[2];
      sum += std::fabs(ours - theirs);
      // The maximum is rounded to a whole luma step; the mean keeps fractions.
      d.max = std::max(d.max, int(std::lround(std::fabs(ours - theirs))));
    }
  }
  // Mean per pixel, not per channel.
  d.mean = sum / (s.GetWidth() * s.GetHeight());
  return d;
}

// The reference decode of a JPEG (a PNG next to it) as R, G, B bytes.
std::vector<uint8_t> ReferenceRgb(const fs::path& png) {
  CSurface s;
  // A failed load is recorded as a test failure, but the function carries on with whatever the
  // surface holds.
  EXPECT_FALSE(test::LoadImageFile(png, s)) << png;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < s.GetHeight(); ++y) {
    for (int x = 0; x < s.GetWidth(); ++x) {
      const uint8_t* p = s.GetLine(y) + x * s.GetBytesPerPixel();
      if (s.GetBytesPerPixel() == 1) {
        // A grey reference becomes three equal bytes, so it can be compared like colour.
        rgb.insert(rgb.end(), {p[0], p[0], p[0]});
      } else {
        // Reorders the surface's B, G, R bytes to R, G, B.
        rgb.insert(rgb.end(), {p[2], p[1], p[0]});
      }
    }
  }
  return rgb;
}

TEST(Jpg, DecodesCloseToTheReferenceDecodes) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  // The references were made with the accurate inverse DCT and smooth chroma upsampling; this
  // decoder uses the fast one and plain upsampling, so colour edges differ but luma stays close.
  CSurface s;
  ASSERT_FALSE(test::LoadImageFile(Jpeg() / "libjpeg-turbo" / "testorig.jpg", s));
  EXPECT_EQ(s.GetPixelBits(), ISurface::PIXEL_X8R8G8B8);
  const std::string ppm = test::ReadFileBytes(Jpeg() / "libjpeg-turbo" / "testorig.ppm");
  // The 15-byte PPM header ("P6\n" 3, "227 149\n" 8, "255\n" 4) fixes the reference's size. The
  // pixels follow at offset 15, three bytes each.
  ASSERT_EQ(ppm.compare(0, 15, "P6\n227 149\n255\n"), 0);
  const CDifference luma = CompareLuma(s, reinterpret_cast<const uint8_t*>(ppm.data() + 15), 3);
  EXPECT_LT(luma.mean, 1.0);
  EXPECT_LE(luma.max, 8);

  int compared = 0;
  for (const char* folder : {"mozilla", "jpeg-decoder"}) {
    for (const auto& entry : fs::directory_iterator(Jpeg() / folder)) {
      fs::path reference = entry.path();
      // replace_extension changes reference in place, so after this test it names the PNG beside
      // the JPEG. Non-JPEG entries skip it through the short-circuit.
      if (reference.extension() != ".jpg" || !fs::exists(reference.replace_extension(".png")))
        continue;
      const std::string name = entry.path().filename().string();
      if (name == "jpg-cmyk-1.jpg") continue;  // four components: refused, below
      CSurface ours;
      ASSERT_FALSE(test::LoadImageFile(entry.path(), ours)) << name;
      const std::vector<uint8_t> rgb = ReferenceRgb(reference);
      // The reference must cover exactly the decoded pixels, or the comparisons would read past
      // it.
      ASSERT_EQ(rgb.size(), size_t(ours.GetWidth()) * ours.GetHeight() * 3) << name;
      // A grey decode is compared on one channel against the reference's R byte, which equals the
      // other two.
      if (ours.GetPixelBits() == ISurface::PIXEL_A8) {
        const CDifference grey = Compare(ours, rgb.data(), 3, 1);
        EXPECT_LT(grey.mean, 1.5) << name;
        EXPECT_LE(grey.max, 4) << name;
      } else {
        const CDifference l = CompareLuma(ours, rgb.data(), 3);
        EXPECT_LT(l.mean, 4.0) << name;
        EXPECT_LE(l.max, 10) << name;
        // The fourth byte of an opaque JPEG pixel is 255.
        EXPECT_EQ(ours.GetLine(0)[3], 255) << name;
      }
      ++compared;
    }
  }
  // The count pins the set of reference pairs. Adding or removing one in either folder changes it.
  EXPECT_EQ(compared, 10);
  // Full-resolution chroma (4:4:4): colour is close as well.
  CSurface restarts;
  ASSERT_FALSE(test::LoadImageFile(Jpeg() / "jpeg-decoder" / "restarts.jpg", restarts));
  const CDifference colour =
      Compare(restarts, ReferenceRgb(Jpeg() / "jpeg-decoder" / "restarts.png").data(), 3, 3);
  EXPECT_LT(colour.mean, 2.0);
  EXPECT_LE(colour.max, 8);
}

// A progressive or arithmetic-coded file carrying the same coefficients as the baseline file must
// decode to identical pixels. On a mismatch, CompareImages writes jpg-progressive or
// jpg-arithmetic PNGs.
TEST(Jpg, SameCoefficientsGiveTheSamePixels) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  const fs::path dir = Jpeg() / "libjpeg-turbo";
  CSurface baseline, progressive, arithmetic;
  ASSERT_FALSE(test::LoadImageFile(dir / "testimgint.jpg", baseline));
  ASSERT_FALSE(test::LoadImageFile(dir / "testimgp.jpg", progressive));
  EXPECT_EQ(test::CompareImages(progressive, baseline, "jpg-progressive"), "");
  // Arithmetic coding is optional: decoded alike, or refused cleanly.
  if (!test::LoadImageFile(dir / "testimgari.jpg", arithmetic)) {
    EXPECT_EQ(test::CompareImages(arithmetic, baseline, "jpg-arithmetic"), "");
  }
  CSurface grey;
  ASSERT_FALSE(test::LoadImageFile(dir / "testimggray.jpg", grey));
  EXPECT_EQ(grey.GetPixelBits(), ISurface::PIXEL_A8);
}

TEST(Jpg, UnsupportedAndBrokenFilesFail) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  CSurface s;
  // Each of these inputs must be refused: a four-component file, a PNG fed to the JPEG decoder, no
  // bytes at all, and a lone 0xFF.
  EXPECT_TRUE(test::LoadImageFile(Jpeg() / "mozilla" / "jpg-cmyk-1.jpg", s));
  EXPECT_TRUE(test::LoadImageFile(Jpeg() / "libjpeg-turbo" / "testorig12.jpg", s));
  EXPECT_TRUE(
      DecodeJpg(test::ReadFileBytes(test::SharedTestData() / "png" / "pngsuite" / "basn2c08.png"), s));
  EXPECT_TRUE(DecodeJpg("", s));
  EXPECT_TRUE(DecodeJpg("\xFF", s));

  const std::string whole = test::ReadFileBytes(Jpeg() / "libjpeg-turbo" / "testorig.jpg");
  // Cuts range from just past the first two bytes to all but the last two. Every prefix must fail,
  // not decode a partial image.
  for (size_t length : {size_t{2}, size_t{100}, size_t{700}, whole.size() / 2, whole.size() - 2}) {
    EXPECT_TRUE(DecodeJpg(whole.substr(0, length), s)) << "truncated at " << length;
  }
  // Junk before the end marker is tolerated.
  EXPECT_FALSE(test::LoadImageFile(Jpeg() / "jpeg-decoder" / "multiple-0xff-before-eoi.jpg", s));
}

TEST(Jpg, DamagedBytesNeverCrash) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  const std::string bytes = test::ReadFileBytes(Jpeg() / "mozilla" / "jpg-size-17x17.jpg");
  // Every byte is flipped in its lowest bit and in all bits, giving two decodes per byte. A crash
  // aborts the test.
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (char mask : {'\x01', '\xFF'}) {
      std::string damaged = bytes;
      damaged[i] = static_cast<char>(damaged[i] ^ mask);
      CSurface s;
      if (!DecodeJpg(damaged, s)) {
        // Any damaged file that still decodes must report a real width.
        EXPECT_GT(s.GetWidth(), 0) << i;
      }
    }
  }
}

TEST(Jpg, ImagesOfMoreThanOneGibibyteAreRefusedBeforeAllocating) {
  std::string bytes = EncodeJpeg(16, 16, 3, Gradient(16, 16, 3, 0));
  const size_t sof = bytes.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // In the frame header, height sits at sof + 5..6 and width at sof + 7..8, big-endian. Writing FF
  // F0 makes both 65520, and 65520 x 65520 is about 4.29e9 pixels.
  for (size_t at : {sof + 5, sof + 7}) bytes[at] = '\xFF', bytes[at + 1] = '\xF0';  // 65520 x 65520
  CSurface s;
  EXPECT_TRUE(DecodeJpg(bytes, s));
  // A null first line shows that no surface was allocated.
  EXPECT_EQ(s.GetLine(0), nullptr);
}

// The frame header's size set to `width` x `height`.
std::string WithFrameSize(std::string bytes, uint16_t width, uint16_t height) {
  // Tries the baseline frame marker first, then the progressive one, so WithFrameSize serves both
  // encoder outputs.
  size_t sof = bytes.find("\xFF\xC0");
  if (sof == std::string::npos) sof = bytes.find("\xFF\xC2");
  EXPECT_NE(sof, std::string::npos);
  // Height then width, each stored high byte first.
  bytes[sof + 5] = static_cast<char>(height >> 8), bytes[sof + 6] = static_cast<char>(height);
  bytes[sof + 7] = static_cast<char>(width >> 8), bytes[sof + 8] = static_cast<char>(width);
  return bytes;
}

TEST(Jpg, FilesThatRunDryFailWithinAFewMegabytes) {
  // Each header declares up to 1 GiB of pixels; the bytes behind it fill a few rows at most. A file
  // with some image data still maps its surface (or a progressive file its coefficients) before
  // the data runs dry, which costs nothing until written, except the sanitizer's shadow of it.
  const int64_t bound = (test::kUnderAddressSanitizer ? 300 : 50) << 20;
  const std::vector<uint8_t> pixels = Gradient(16, 16, 3, 0);
  struct Case {
    const char* name;
    // At four bytes a pixel, 16383 x 16383 is 1,073,610,756 bytes and 27407 x 9231 is
    // 1,011,976,068 bytes. Both are just under 1 GiB, so they pass the size check and must fail
    // only when the data runs out.
    std::string bytes;
  } cases[] = {
      {"104-byte header of 16383 x 16383", test::JpegHeaderWithoutData(16383, 16383)},
      {"104-byte header of 27407 x 9231", test::JpegHeaderWithoutData(27407, 9231)},
      {"16 x 16 of data under a 16383 x 16383 header",
       WithFrameSize(EncodeJpeg(16, 16, 3, pixels), 16383, 16383)},
      {"progressive, 16 x 16 of data under a 16383 x 16383 header",
       WithFrameSize(EncodeJpeg(16, 16, 3, pixels, true), 16383, 16383)},
  };
  ASSERT_EQ(cases[0].bytes.size(), 104u);
  for (const Case& c : cases) {
    // The decode runs inside MeasurePeakMemory. Its result is DecodeJpg's return, true when
    // refused, and peakGrowth is the rise in peak memory.
    const test::CPeakMemoryRun run = test::MeasurePeakMemory([&] {
      CSurface s;
      return DecodeJpg(c.bytes, s);
    });
    ASSERT_TRUE(run.ran) << c.name;
    EXPECT_TRUE(run.result) << c.name << ": not refused";
    EXPECT_LT(run.peakGrowth, bound) << c.name;
  }
}

TEST(Jpg, LargeImagesStillLoad) {
  const int side = 8192;
  std::vector<uint8_t> grey(size_t(side) * side);
  for (size_t i = 0; i < grey.size(); ++i)
    grey[i] = static_cast<uint8_t>(i / side / 64 + i % side / 64);
  const std::string bytes = EncodeJpeg(side, side, 1, grey);
  // Frees the 64 MiB of source pixels before decoding.
  grey = {};
  CSurface s;
  ASSERT_FALSE(DecodeJpg(bytes, s));
  EXPECT_EQ(s.GetWidth(), side);
  EXPECT_EQ(s.GetHeight(), side);
  // Lossy coding leaves the corner within 4 of 254.
  EXPECT_NEAR(s.GetLine(side - 1)[side - 1], 254, 4);
}

TEST(Jpg, AlphaPlaneFillsTheFourthByte) {
  // Colour and alpha share a size of 21 x 11. The alpha gradient uses seed 90 so its bytes differ
  // from the colour ones.
  const std::string colour = EncodeJpeg(21, 11, 3, Gradient(21, 11, 3, 0));
  const std::string alpha = EncodeJpeg(21, 11, 1, Gradient(21, 11, 1, 90));
  CSurface plain, greyAlpha, combined;
  ASSERT_FALSE(DecodeJpg(colour, plain));
  ASSERT_FALSE(DecodeJpg(alpha, greyAlpha));
  ASSERT_EQ(greyAlpha.GetPixelBits(), ISurface::PIXEL_A8);
  CJpg jpg;
  auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
  // Decode takes the colour data and then a greyscale JPEG as alpha, and like Load returns true on
  // failure.
  ASSERT_FALSE(jpg.Decode(&combined, bytes(colour), colour.size(), bytes(alpha), alpha.size()));
  ASSERT_EQ(combined.GetPixelBits(), ISurface::PIXEL_A8R8G8B8);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 21; ++x) {
      const uint8_t* c = combined.GetLine(y) + x * 4;
      const uint8_t* p = plain.GetLine(y) + x * 4;
      // The colour bytes must match a plain decode exactly, so merging alpha does not disturb the
      // colour path.
      ASSERT_TRUE(c[0] == p[0] && c[1] == p[1] && c[2] == p[2]) << x << "," << y;
      ASSERT_EQ(c[3], greyAlpha.GetLine(y)[x]) << x << "," << y;
    }
  }
  // An alpha plane of another size, or a grey image with alpha, is refused.
  const std::string small = EncodeJpeg(20, 11, 1, Gradient(20, 11, 1, 0));
  EXPECT_TRUE(jpg.Decode(&combined, bytes(colour), colour.size(), bytes(small), small.size()));
  EXPECT_TRUE(jpg.Decode(&combined, bytes(alpha), alpha.size(), bytes(alpha), alpha.size()));
  // An alpha plane cut to one byte must also be refused.
  EXPECT_TRUE(jpg.Decode(&combined, bytes(colour), colour.size(), bytes(colour), 1));
}

}  // namespace
}  // namespace sorbeth
