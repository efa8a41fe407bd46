/*
 * Tests the PNG decoder and encoder. Fixture files are built in memory with libpng, decoded
 * through CPng::Load over a memory stream, and the resulting surface bytes, sizes and pixel
 * formats are compared with expected values. Throughout, Load and Save return false on success and
 * true on failure, so ASSERT_FALSE marks an expected successful decode. Other groups read the
 * shared PNG suite when it is present, truncate files, flip bytes and rewrite headers to check
 * refusal, and measure peak memory on hostile files. The last group saves surfaces and checks the
 * written header, row filters and a text round trip.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "graphics/Png.h"
#include "support/HostileImages.h"
#include "support/ProcessProbes.h"
#include "support/TestSupport.h"

namespace sorbeth {
namespace {

namespace fs = std::filesystem;

// ---- fixtures written with libpng
// -----------------------------------------------------------------

struct CPngFixture {
  // The defaults describe a 3 x 2 grey image at 8 bits; Fixture overwrites every field.
  int colourType = PNG_COLOR_TYPE_GRAY;
  int depth = 8;
  bool interlaced = false;
  int width = 3, height = 2;
  std::vector<int> samples;  // width * height * channels, in file order (R, G, B, A / grey, alpha)
  std::vector<png_color> palette;
  std::vector<uint8_t> transparency;  // tRNS alphas of the palette entries
};

// Builds a fixture in one call. Palette and transparency default to empty, which makes WritePng
// leave out the PLTE and tRNS chunks.
CPngFixture Fixture(int colourType, int depth, bool interlaced, int width, int height,
                    std::vector<int> samples, std::vector<png_color> palette = {},
                    std::vector<uint8_t> transparency = {}) {
  CPngFixture fixture;
  fixture.colourType = colourType, fixture.depth = depth, fixture.interlaced = interlaced;
  fixture.width = width, fixture.height = height, fixture.samples = std::move(samples);
  fixture.palette = std::move(palette), fixture.transparency = std::move(transparency);
  return fixture;
}

// Samples per pixel in the fixture's samples vector. Palette and grey both fall to the default of
// 1, because each of their pixels is one index or one grey level.
int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;
  }
}

// libpng write callback. png_get_io_ptr gives back the std::string passed to png_set_write_fn, so
// each block libpng writes is appended to that string in order.
void AppendToString(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Packs the samples into raw rows at the fixture's depth, then has libpng write the whole file
// into a string. If libpng raises an error, the test is marked failed and an empty string is
// returned.
std::string WritePng(const CPngFixture& fixture) {
  const int channels = Channels(fixture.colourType);
  std::vector<std::vector<uint8_t>> rows(fixture.height);
  for (int y = 0; y < fixture.height; ++y) {
    std::vector<uint8_t>& row = rows[y];
    // Row length rounds up to whole bytes; for example, 3 grey pixels at 2 bits take (3*1*2+7)/8 =
    // 1 byte. The zero fill matters because sub-byte depths OR their bits into the row.
    row.assign((fixture.width * channels * fixture.depth + 7) / 8, 0);
    for (int i = 0; i < fixture.width * channels; ++i) {
      const int v = fixture.samples[y * fixture.width * channels + i];
      // Samples of 16 bits are stored high byte first, as PNG requires.
      if (fixture.depth == 16) {
        row[i * 2] = static_cast<uint8_t>(v >> 8), row[i * 2 + 1] = static_cast<uint8_t>(v);
      } else if (fixture.depth == 8) {
        row[i] = static_cast<uint8_t>(v);
      } else {
        // Sub-byte samples pack from the most significant bit. At depth 2, sample i=1 starts at
        // bit 2 and is shifted left by 8-2-2 = 4.
        const int bit = i * fixture.depth;
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - fixture.depth - bit % 8));
      }
    }
  }
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors with a longjmp back to this point, so setjmp must run before any call
  // that can fail. The write struct is destroyed on both the error path and the normal path.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the fixture";
    return "";
  }
  png_set_write_fn(png, &out, AppendToString, nullptr);
  png_set_IHDR(png, info, fixture.width, fixture.height, fixture.depth, fixture.colourType,
               fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!fixture.palette.empty()) {
    png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
  }
  if (!fixture.transparency.empty()) {
    png_set_tRNS(png, info, fixture.transparency.data(),
                 static_cast<int>(fixture.transparency.size()), nullptr);
  }
  // The info chunks must be written before the rows and png_write_end after them. png_write_image
  // runs the Adam7 passes itself when interlacing is set, so the rows are handed over in plain
  // order either way.
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Decodes with a caller-owned CPng, so a test can set options on it beforehand or read its text
// map afterwards. Returns Load's result, which is false on success.
bool Decode(const std::string& bytes, ISurface& out, CPng& png) {
  CMemoryImageStream stream(bytes.data(), bytes.size());
  return png.Load(&out, stream);
}

// Same as above with a fresh decoder, for tests that need no options or text.
bool Decode(const std::string& bytes, ISurface& out) {
  CPng png;
  return Decode(bytes, out, png);
}

// ---- decoding: every colour type and depth, byte for byte
// ------------------------------------------

TEST(Png, EveryColourTypeAndDepthGivesTheDocumentedBytes) {
  struct Case {
    const char* name;
    CPngFixture fixture;
    ISurface::PIXEL_BITS bits;
    std::vector<int> want;  // surface bytes, row after row
  };
  // The fourth entry is reached only through 2-bit indices, in the transparency case.
  const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}};
  // The expected bytes trace each conversion. Grey depths stretch to 0-255 (2-bit 1 becomes 85,
  // 4-bit 1 becomes 17). Colour comes out as B, G, R, A, with 255 filling the X byte. Samples of
  // 16 bits keep only their high byte. Grey with alpha repeats the grey into all three colour
  // bytes. Palette entries past the end of the tRNS list stay opaque (indices 2 and 3 give 255).
  std::vector<Case> cases = {
      {"grey 1",
       Fixture(PNG_COLOR_TYPE_GRAY, 1, false, 3, 2, {1, 0, 1, 0, 1, 1}),
       ISurface::PIXEL_A8,
       {255, 0, 255, 0, 255, 255}},
      {"grey 2",
       Fixture(PNG_COLOR_TYPE_GRAY, 2, false, 3, 2, {0, 1, 2, 3, 2, 1}),
       ISurface::PIXEL_A8,
       {0, 85, 170, 255, 170, 85}},
      {"grey 4",
       Fixture(PNG_COLOR_TYPE_GRAY, 4, false, 3, 2, {0, 1, 7, 8, 14, 15}),
       ISurface::PIXEL_A8,
       {0, 17, 119, 136, 238, 255}},
      {"grey 8",
       Fixture(PNG_COLOR_TYPE_GRAY, 8, false, 3, 2, {0, 1, 127, 128, 254, 255}),
       ISurface::PIXEL_A8,
       {0, 1, 127, 128, 254, 255}},
      {"grey 16 keeps the high byte",
       Fixture(PNG_COLOR_TYPE_GRAY, 16, false, 3, 2,
               {0x00FF, 0x12FF, 0x8080, 0x80FF, 0xFF00, 0xFFFF}),
       ISurface::PIXEL_A8,
       {0x00, 0x12, 0x80, 0x80, 0xFF, 0xFF}},
      {"rgb 8",
       Fixture(PNG_COLOR_TYPE_RGB, 8, false, 2, 1, {1, 2, 3, 250, 251, 252}),
       ISurface::PIXEL_X8R8G8B8,
       {3, 2, 1, 255, 252, 251, 250, 255}},
      {"rgb 16",
       Fixture(PNG_COLOR_TYPE_RGB, 16, false, 2, 1,
               {0x01FF, 0x0280, 0x0300, 0xFA00, 0xFBFF, 0xFC01}),
       ISurface::PIXEL_X8R8G8B8,
       {3, 2, 1, 255, 252, 251, 250, 255}},
      {"palette without transparency",
       Fixture(PNG_COLOR_TYPE_PALETTE, 8, false, 3, 1, {2, 0, 1}, palette),
       ISurface::PIXEL_X8R8G8B8,
       {90, 80, 70, 255, 30, 20, 10, 255, 60, 50, 40, 255}},
      {"2-bit palette with transparency",
       Fixture(PNG_COLOR_TYPE_PALETTE, 2, false, 4, 1, {0, 1, 2, 3}, palette, {0, 128}),
       ISurface::PIXEL_A8R8G8B8,
       {30, 20, 10, 0, 60, 50, 40, 128, 90, 80, 70, 255, 3, 2, 1, 255}},
      {"grey alpha 8",
       Fixture(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 2, 1, {7, 0, 200, 255}),
       ISurface::PIXEL_A8R8G8B8,
       {7, 7, 7, 0, 200, 200, 200, 255}},
      {"grey alpha 16",
       Fixture(PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 2, 1, {0x07FF, 0x0000, 0xC8C8, 0xFF00}),
       ISurface::PIXEL_A8R8G8B8,
       {7, 7, 7, 0, 200, 200, 200, 255}},
      {"rgba 8",
       Fixture(PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}),
       ISurface::PIXEL_A8R8G8B8,
       {3, 2, 1, 4, 7, 6, 5, 8}},
      {"rgba 16",
       Fixture(PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 2, 1,
               {0x0100, 0x02FF, 0x0380, 0x0401, 0x0500, 0x0600, 0x0700, 0x08FF}),
       ISurface::PIXEL_A8R8G8B8,
       {3, 2, 1, 4, 7, 6, 5, 8}},
  };
  // Every case must decode. The loop reads the full pitch of each row, so any padding beyond width
  // times bytes per pixel would show up as extra values in got.
  for (const Case& c : cases) {
    CSurface s;
    ASSERT_FALSE(Decode(WritePng(c.fixture), s)) << c.name;
    EXPECT_EQ(s.GetPixelBits(), c.bits) << c.name;
    ASSERT_EQ(s.GetWidth(), c.fixture.width) << c.name;
    ASSERT_EQ(s.GetHeight(), c.fixture.height) << c.name;
    std::vector<int> got;
    for (int y = 0; y < s.GetHeight(); ++y) {
      for (int i = 0; i < s.GetPitch(); ++i) got.push_back(s.GetLine(y)[i]);
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(Png, WholeFileReadingGivesTheSamePixels) {
  CPngFixture fixture = Fixture(PNG_COLOR_TYPE_RGB, 8, false, 5, 4, {});
  // (i*29)&0xFF makes neighbouring samples differ, so a misplaced byte changes the result.
  for (int i = 0; i < 5 * 4 * 3; ++i) fixture.samples.push_back((i * 29) & 0xFF);
  const std::string bytes = WritePng(fixture);
  CSurface streamed, whole;
  ASSERT_FALSE(Decode(bytes, streamed));
  CPng png;
  // Whole-file reading must give exactly the pixels that streaming gives.
  png.SetReadWholeFile(true);
  ASSERT_FALSE(Decode(bytes, whole, png));
  EXPECT_EQ(test::CompareImages(whole, streamed, "png-whole"), "");
  // Cutting the last 5 bytes removes part of the closing IEND chunk, and in whole-file mode that
  // must fail.
  EXPECT_TRUE(Decode(bytes.substr(0, bytes.size() - 5), whole, png));
}

TEST(Png, InterlacedImageGivesTheSamePixels) {
  CPngFixture fixture = Fixture(PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 13, 11, {});
  for (int i = 0; i < 13 * 11 * 4; ++i) fixture.samples.push_back((i * 37) & 0xFF);
  CSurface plain, interlaced;
  ASSERT_FALSE(Decode(WritePng(fixture), plain));
  // Only the interlace flag changes between the two decodes. At 13 x 11 the image is not a
  // multiple of 8 in either direction, so the Adam7 passes end in partial blocks.
  fixture.interlaced = true;
  ASSERT_FALSE(Decode(WritePng(fixture), interlaced));
  EXPECT_EQ(test::CompareImages(interlaced, plain, "png-interlaced"), "");
}

// ---- the PNG suite
// ------------------------------------------------------------------------------------

fs::path Suite() {
  return test::SharedTestData() / "png" / "pngsuite";
}

// Only .png files are kept, sorted so every run visits the suite in the same order.
std::vector<fs::path> SuiteFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Suite())) {
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Reads a big-endian 32-bit value, the form PNG uses for chunk lengths and IHDR fields. The caller
// must make sure that at + 4 does not exceed the string's size.
uint32_t BigEndian32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
         uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

TEST(Png, SuiteImagesDecodeToTheirSizeAndFormat) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  int decoded = 0;
  for (const fs::path& path : SuiteFiles()) {
    const std::string name = path.filename().string();
    // Names starting with 'x' are skipped here; BrokenSuiteFilesFail expects those to fail.
    if (name[0] == 'x') continue;
    const std::string bytes = test::ReadFileBytes(path);
    CSurface s;
    CPng png;
    ASSERT_FALSE(Decode(bytes, s, png)) << name;
    // The offsets follow the fixed start of a PNG: an 8-byte signature, then IHDR's length at 8
    // and its type at 12. That puts the width at 16, the height at 20 and the colour type at 25.
    EXPECT_EQ(s.GetWidth(), int(BigEndian32(bytes, 16))) << name;
    EXPECT_EQ(s.GetHeight(), int(BigEndian32(bytes, 20))) << name;
    const int colourType = uint8_t(bytes[25]);
    // Grey (0) should give A8 and RGB (2) should give X8R8G8B8. Palette (3) should give X8R8G8B8
    // only when no tRNS appears anywhere in the bytes. Everything else should give A8R8G8B8.
    ISurface::PIXEL_BITS want = ISurface::PIXEL_A8R8G8B8;
    if (colourType == 0) want = ISurface::PIXEL_A8;
    if (colourType == 2) want = ISurface::PIXEL_X8R8G8B8;
    if (colourType == 3 && bytes.find("tRNS") == std::string::npos) want = ISurface::PIXEL_X8R8G8B8;
    EXPECT_EQ(s.GetPixelBits(), want) << name;
    ++decoded;
  }
  // Keeps an empty or missing suite folder from passing unnoticed.
  EXPECT_GT(decoded, 150);
}

TEST(Png, SuiteVariantsOfOneImageDecodeAlike) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  auto same = [](const std::string& a, const std::string& b) {
    CSurface sa, sb;
    ASSERT_FALSE(test::LoadImageFile(Suite() / a, sa)) << a;
    ASSERT_FALSE(test::LoadImageFile(Suite() / b, sb)) << b;
    EXPECT_EQ(test::CompareImages(sa, sb, "png-" + a), "") << a << " vs " << b;
  };
  // Interlaced and plain encodings of the same pictures.
  for (const fs::path& path : SuiteFiles()) {
    std::string name = path.filename().string();
    // A name with 'i' at index 3 is paired with the same name carrying 'n' there, and the pair is
    // compared only if that second file exists.
    if (name.size() < 4 || name[0] == 'x' || name[3] != 'i') continue;
    std::string plain = name;
    plain[3] = 'n';
    if (fs::exists(Suite() / plain)) same(name, plain);
  }
  // Compression levels and IDAT splits.
  for (const char* level : {"z03n2c08.png", "z06n2c08.png", "z09n2c08.png"})
    same("z00n2c08.png", level);
  for (const char* split : {"oi2n0g16.png", "oi4n0g16.png", "oi9n0g16.png"})
    same("oi1n0g16.png", split);
  for (const char* split : {"oi2n2c16.png", "oi4n2c16.png", "oi9n2c16.png"})
    same("oi1n2c16.png", split);
}

TEST(Png, BrokenSuiteFilesFail) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  int broken = 0;
  for (const fs::path& path : SuiteFiles()) {
    if (path.filename().string()[0] != 'x') continue;
    CSurface s;
    EXPECT_TRUE(Decode(test::ReadFileBytes(path), s)) << path.filename();
    ++broken;
  }
  // The exact count pins the set of broken files: a file added or lost changes it.
  EXPECT_EQ(broken, 14);
}

TEST(Png, TextChunksOfEveryKind) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  CPng png;
  CSurface s;
  ASSERT_FALSE(Decode(test::ReadFileBytes(Suite() / "ct1n0g04.png"), s, png));
  EXPECT_EQ(png.GetTextMap().at("Title"), "PngSuite");
  EXPECT_EQ(png.GetTextMap().at("Author"), "Willem A.J. van Schaik\n(willem@schaik.com)");
  ASSERT_FALSE(Decode(test::ReadFileBytes(Suite() / "ctzn0g04.png"), s, png));  // zTXt
  EXPECT_EQ(png.GetTextMap().at("Copyright"), "Copyright Willem van Schaik, Singapore 1995-96");
  // iTXt, header only: no surface, the text before the image data is read.
  CMemoryImageStream stream(test::ReadFileBytes(Suite() / "ctjn0g04.png"));
  ASSERT_FALSE(png.Load(nullptr, stream));
  EXPECT_EQ(png.GetTextMap().at("Title"), "PngSuite");
  // Decoding a file without text into the same CPng must leave an empty map, which shows each Load
  // clears the text from the previous one.
  ASSERT_FALSE(Decode(test::ReadFileBytes(Suite() / "ct0n0g04.png"), s, png));
  EXPECT_TRUE(png.GetTextMap().empty());
}

// ---- bad input
// ------------------------------------------------------------------------------------

std::string SmallRgba(bool interlaced) {
  // A 9 x 7 RGBA image whose samples all vary, small enough to damage byte by byte.
  CPngFixture fixture = Fixture(PNG_COLOR_TYPE_RGB_ALPHA, 8, interlaced, 9, 7, {});
  for (int i = 0; i < 9 * 7 * 4; ++i) fixture.samples.push_back((i * 53 + 7) & 0xFF);
  return WritePng(fixture);
}

TEST(Png, TruncatedFilesFail) {
  const std::string bytes = SmallRgba(false);
  // 0 is empty and 8 is the signature alone. 15 and 16 stop inside IHDR, and 33 is exactly the end
  // of IHDR (8 + 4 + 4 + 13 + 4). size - 12 drops exactly the IEND chunk.
  for (size_t length : {size_t{0}, size_t{8}, size_t{15}, size_t{16}, size_t{33}, size_t{50},
                        bytes.size() / 2, bytes.size() - 12, bytes.size() - 1}) {
    CSurface s;
    EXPECT_TRUE(Decode(bytes.substr(0, length), s)) << "length " << length;
  }
  CSurface whole;
  // The untouched file decodes, so the failures above come only from the cuts.
  EXPECT_FALSE(Decode(bytes, whole));
}

TEST(Png, DamagedBytesNeverCrash) {
  // Every byte flipped in turn; the decoder may accept some (ancillary damage) but must stay within
  // its buffers (the sanitizer build checks that) and leave a consistent surface.
  for (bool interlaced : {false, true}) {
    // Both layouts are damaged, because interlaced decoding walks the rows differently.
    const std::string bytes = SmallRgba(interlaced);
    for (size_t i = 0; i < bytes.size(); ++i) {
      std::string damaged = bytes;
      // XOR with 0x5A flips four bits of one byte, so every position really changes.
      damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
      CSurface s;
      if (!Decode(damaged, s)) {
        EXPECT_EQ(s.GetWidth(), 9) << i;  // the header is checksummed: an accepted file kept it
        EXPECT_EQ(s.GetHeight(), 7) << i;
      }
    }
  }
}

// Rewrites IHDR's size and fixes its checksum.
std::string WithSize(std::string bytes, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    // Width and height are written big-endian, the top byte first, over the IHDR fields at 16 and
    // 20.
    bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  // The CRC covers the chunk type and data, 4 + 13 = 17 bytes starting at offset 12, and is stored
  // right after them at 29.
  const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17);
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return bytes;
}

TEST(Png, ImagesOfMoreThanOneGibibyteAreRefusedBeforeAllocating) {
  CSurface s;
  // 40000 x 40000 pixels at 4 bytes each is 6.4e9 bytes. GetLine(0) staying null shows the refusal
  // came before any buffer was made.
  EXPECT_TRUE(Decode(WithSize(SmallRgba(false), 40000, 40000), s));
  EXPECT_EQ(s.GetLine(0), nullptr);
  EXPECT_TRUE(Decode(WithSize(SmallRgba(false), 20, 20), s));  // too little data for the size
}

// ---- hostile files: what the bytes hold bounds the work, not what the header claims
// ---------------------------------------------------------------------------------------------

constexpr int64_t kHostileMemoryBound = int64_t{50} << 20;

TEST(Png, HeadersClaimingMoreThanTheFileHoldsFailWithinAFewMegabytes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool wholeFile;
  } cases[] = {{"text chunk of 2 GiB, streamed", test::PngWithHugeTextChunk(), false},
               {"text chunk of 2 GiB, whole file", test::PngWithHugeTextChunk(), true},
               {"16383 x 16383 from 9 bytes of data", test::PngWithTinyImageData(), false}};
  for (const Case& c : cases) {
    // MeasurePeakMemory runs the lambda and reports whether it ran, its result and the peak memory
    // growth. The lambda's result is true only when decoding failed and left no pixel buffer.
    const test::CPeakMemoryRun run = test::MeasurePeakMemory([&] {
      CPng png;
      png.SetReadWholeFile(c.wholeFile);
      CSurface s;
      return Decode(c.bytes, s, png) && s.GetLine(0) == nullptr;
    });
    ASSERT_TRUE(run.ran) << c.name;
    EXPECT_TRUE(run.result) << c.name << ": not refused, or refused after allocating";
    EXPECT_LT(run.peakGrowth, kHostileMemoryBound) << c.name;
  }
}

TEST(Png, ChunksTheEngineDoesNotUseAreSkippedAndTextIsKept) {
  // A colour profile and a private chunk larger than libpng's own allocation limit, between the
  // header and the image data: skipped as they pass; the text before and after the image stays.
  CPngFixture fixture = Fixture(PNG_COLOR_TYPE_GRAY, 8, false, 2, 2, {0, 85, 170, 255});
  const std::string plain = WritePng(fixture);
  // The IDAT chunk starts with its length field, four bytes before its type; the extra chunks are
  // spliced in there.
  const size_t idat = plain.find("IDAT") - 4;
  std::string extra;
  test::AppendPngChunk(extra, "tEXt", std::string("Title\0a", 7), 7);
  // The iCCP data is the keyword "p", its terminating zero and a compression method byte of zero,
  // followed by 9 MiB of filler.
  test::AppendPngChunk(extra, "iCCP", std::string("p\0\0", 3) + std::string(9 << 20, 'x'),
                       3 + (9 << 20));
  test::AppendPngChunk(extra, "prVt", std::string(9 << 20, 'y'), 9 << 20);
  std::string tail;
  test::AppendPngChunk(tail, "tEXt", std::string("Note\0b", 6), 6);
  // IEND is the last 12 bytes, and the trailing text goes just before it.
  const size_t iend = plain.size() - 12;
  const std::string bytes =
      plain.substr(0, idat) + extra + plain.substr(idat, iend - idat) + tail + plain.substr(iend);
  CPng png;
  CSurface s;
  ASSERT_FALSE(Decode(bytes, s, png));
  // The bottom-right sample of the 2 x 2 grey image, 255, shows the image data survived the
  // splice.
  EXPECT_EQ(s.GetLine(1)[1], 255);
  // The map holds exactly the two tEXt entries; iCCP and prVt add nothing to it.
  EXPECT_EQ(png.GetTextMap(), (CPng::TextMap{{"Title", "a"}, {"Note", "b"}}));
}

TEST(Png, TheMostCompressibleLargeImageStillLoads) {
  // 8192 x 8192 of one grey at the strongest compression comes close to deflate's limit of 1032
  // bytes from one, the bound the loader checks the image data against.
  CSurface source;
  ASSERT_FALSE(source.Init(8192, 8192, ISurface::PIXEL_A8, 0));
  std::string bytes;
  // The saved file is decoded straight back, so it must pass the loader's data-size check despite
  // its extreme compression ratio.
  ASSERT_FALSE(CPng().Save(&source, bytes, 9));
  CSurface s;
  ASSERT_FALSE(Decode(bytes, s));
  EXPECT_EQ(s.GetWidth(), 8192);
  EXPECT_EQ(s.GetHeight(), 8192);
  EXPECT_EQ(s.GetLine(8191)[8191], 0);
}

// ---- encoding
// ------------------------------------------------------------------------------------

// The filter byte of every row, from the IDAT data of an 8-bit non-interlaced PNG.
std::vector<int> FilterBytes(const std::string& png, int rowBytes, int rows) {
  std::string compressed;
  // Walks the chunks after the 8-byte signature; each chunk is 12 bytes of length, type and CRC
  // plus its data. Only IDAT data is joined, since one zlib stream can be split across several
  // IDAT chunks.
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t length = BigEndian32(png, at);
    if (png.compare(at + 4, 4, "IDAT") == 0) compressed += png.substr(at + 8, length);
    at += 12 + length;
  }
  // Each inflated row is one filter byte followed by rowBytes bytes; for example, 23 RGB pixels
  // give 1 + 69 bytes per row.
  std::string raw(size_t(rowBytes + 1) * rows, '\0');
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                       reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
            Z_OK);
  std::vector<int> filters;
  for (int y = 0; y < rows; ++y) filters.push_back(uint8_t(raw[size_t(y) * (rowBytes + 1)]));
  return filters;
}

TEST(Png, SavedSurfacesReadBackWithTheirText) {
  struct Case {
    ISurface::PIXEL_BITS bits;
    int colourType, channels;
  } cases[] = {{ISurface::PIXEL_A8, 0, 1},
               {ISurface::PIXEL_X8R8G8B8, 2, 3},
               {ISurface::PIXEL_A8R8G8B8, 6, 4}};
  for (const Case& c : cases) {
    CSurface original;
    test::FillPattern(original, c.bits, 23, 9, 77);
    if (c.bits == ISurface::PIXEL_X8R8G8B8) {
      for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 23; ++x) original.GetLine(y)[x * 4 + 3] = 255;  // the loader's filler
      }
    }
    CPng png;
    std::string bytes;
    // The two text pairs are written into the file and must come back in the text map after
    // decoding.
    ASSERT_FALSE(png.Save(&original, bytes, 9, {{"Software", "Sorbeth"}, {"Comment", "a b"}}));
    EXPECT_EQ(uint8_t(bytes[24]), 8);  // bit depth
    EXPECT_EQ(uint8_t(bytes[25]), c.colourType);
    EXPECT_EQ(uint8_t(bytes[28]), 0);  // not interlaced
    // All nine rows must use filter type 0, no filtering.
    EXPECT_EQ(FilterBytes(bytes, 23 * c.channels, 9), std::vector<int>(9, 0));
    CSurface back;
    ASSERT_FALSE(Decode(bytes, back, png));
    EXPECT_EQ(test::CompareImages(back, original, "png-saved"), "");
    EXPECT_EQ(png.GetTextMap().at("Software"), "Sorbeth");
    EXPECT_EQ(png.GetTextMap().at("Comment"), "a b");
  }
  CSurface empty;
  std::string bytes;
  // A surface that was never initialised cannot be saved, so Save reports failure.
  EXPECT_TRUE(CPng().Save(&empty, bytes, -1));
}

}  // namespace
}  // namespace sorbeth
