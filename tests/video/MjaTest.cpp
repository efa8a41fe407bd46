// ".mja" animations: the index read from bytes, the frame of each moment, and refusal of damaged
// files before anything is read outside them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "file/MemoryFile.h"
#include "graphics/Surface.h"
#include "support/JpegEncoder.h"
#include "video/Mja.h"
#include "video/MjaWriter.h"

namespace sorbeth::test {
namespace {

// Every test frame is 16x16 pixels.
constexpr int kSide = 16;

// Frame i is a flat grey of level 2i + 10 (JPEG keeps flat areas within a step or two); its
// alpha plane is a flat 255 - 2i.
std::string Flat(int components, int level) {
  return EncodeJpeg(kSide, kSide, components,
                    std::vector<uint8_t>(size_t(kSide) * kSide * components, uint8_t(level)));
}

std::string Animation(uint32_t fps, int frames, bool alpha) {
  CMjaWriter writer(fps, alpha);
  // Each frame gets a colour picture and a one-component alpha plane; the `alpha` flag passed to
  // the writer decides whether the file is marked as carrying alpha.
  for (int i = 0; i < frames; ++i) writer.AddFrame(Flat(3, 2 * i + 10), Flat(1, 255 - 2 * i));
  return writer.Bytes();
}

// Keeps the surface and the animation that draws into it together; `failed` starts true so that it
// must be cleared by a successful Open.
struct Opened {
  std::shared_ptr<CSurface> surface = std::make_shared<CSurface>();
  CMja mja;
  bool failed = true;
};

std::unique_ptr<Opened> Open(std::string bytes, bool loop = false) {
  auto opened = std::make_unique<Opened>();
  // CMja::Open returns true on failure, so `failed` is the call's result as it stands.
  opened->failed = opened->mja.Open(opened->surface, CMemoryFile::OpenBytes("a.mja", bytes), loop);
  return opened;
}

// The frame whose grey level the surface shows.
int FrameOnSurface(const ISurface& surface) {
  // Row 8, pixel 8, byte 1 of the 4-byte pixel: the green byte of the middle pixel.
  const int level = surface.GetLine(kSide / 2)[4 * kSide / 2 + 1];
  // Inverts level = 2i + 10 with one added: level 100 gives 91 / 2 = 45, and 99, one step below,
  // also gives 45.
  return (level - 10 + 1) / 2;
}

TEST(Mja, AnAnimationOfThirtyFramesASecondStopsOnItsLastFrame) {
  auto a = Open(Animation(30, 90, false));
  ASSERT_FALSE(a->failed);
  EXPECT_EQ(a->mja.FrameCount(), 90u);
  EXPECT_DOUBLE_EQ(a->mja.FrameDuration(), 1000.0 / 30);
  // Frame 0 is already on the surface after Open, before any Update.
  EXPECT_EQ(FrameOnSurface(*a->surface), 0);
  // Without an alpha flag the picture is opaque.
  EXPECT_EQ(a->surface->GetPixelBits(), ISurface::PIXEL_X8R8G8B8);

  const uint32_t start = 5000;
  // The first Update only records the start time and keeps frame 0.
  a->mja.Update(start);  // starts the clock
  EXPECT_EQ(a->mja.ShownFrame(), 0);
  // 1500 ms * 30 / 1000 = 45.
  a->mja.Update(start + 1500);
  EXPECT_EQ(a->mja.ShownFrame(), 45);
  EXPECT_EQ(FrameOnSurface(*a->surface), 45);
  // 2960 ms is 88.8 frame lengths, so frame 88; frame 89 starts at 89 * 1000 / 30 = 2966.7 ms, so
  // 2967 is the first whole millisecond on it.
  a->mja.Update(start + 2960);
  EXPECT_EQ(a->mja.ShownFrame(), 88);
  a->mja.Update(start + 2967);
  EXPECT_EQ(a->mja.ShownFrame(), 89);
  EXPECT_EQ(a->mja.FrameDuration(), 0);  // stopped
  a->mja.Update(start + 10000);
  EXPECT_EQ(a->mja.ShownFrame(), 89);
  EXPECT_EQ(FrameOnSurface(*a->surface), 89);
}

TEST(Mja, ALoopStartsOverFromTheLastFrame) {
  // Five frames at 10 fps, looping: 100 ms each.
  auto a = Open(Animation(10, 5, false), true);
  ASSERT_FALSE(a->failed);
  a->mja.Update(1000);
  // 400 ms after the start is frame 4.
  a->mja.Update(1400);  // frame 4, the last: the next cycle starts now
  EXPECT_EQ(a->mja.ShownFrame(), 4);
  // The new cycle is timed from 1400, so 50 ms later is frame 0 again, not the tail of frame 4.
  a->mja.Update(1450);
  EXPECT_EQ(a->mja.ShownFrame(), 0);
  // 320 ms after 1400 is frame 3.
  a->mja.Update(1720);
  EXPECT_EQ(a->mja.ShownFrame(), 3);
  EXPECT_GT(a->mja.FrameDuration(), 0);
}

TEST(Mja, FramesWithAlphaCarryTheirPlane) {
  auto a = Open(Animation(10, 3, true));
  ASSERT_FALSE(a->failed);
  EXPECT_EQ(a->surface->GetPixelBits(), ISurface::PIXEL_A8R8G8B8);
  a->mja.Update(1000);
  // 200 ms at 10 fps is frame 2, grey 2 * 2 + 10 = 14 and alpha 255 - 4 = 251.
  a->mja.Update(1200);
  EXPECT_EQ(a->mja.ShownFrame(), 2);
  const uint8_t* pixel = a->surface->GetLine(3) + 4 * 3;
  // Byte 3 of the pixel is alpha and byte 1 is green, each within 2 of what was encoded.
  EXPECT_NEAR(pixel[3], 251, 2);
  EXPECT_NEAR(pixel[1], 14, 2);
}

// Little-endian 32 bits: 30 gives the bytes 30, 0, 0, 0.
std::string Le32(uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

TEST(Mja, DamagedFilesAreRefused) {
  const std::string frame = Flat(3, 50), grey = Flat(1, 50);
  // The layout the cases cut from: "MJA", the alpha flag byte, the frame rate, then per frame a
  // colour length and its JPEG; with the flag set an alpha length and plane follow each colour
  // part.
  const std::string good = "MJA" + std::string(1, '\0') + Le32(30) + Le32(frame.size()) + frame;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short header", "MJA\0"},
      {"wrong magic", "MJB" + good.substr(3)},
      {"no frames", good.substr(0, 8)},
      {"frame rate 0", "MJA" + std::string(1, '\0') + Le32(0) + good.substr(8)},
      {"absurd frame rate", "MJA" + std::string(1, '\0') + Le32(0xFFFFFFFF) + good.substr(8)},
      {"colour past the end", good.substr(0, good.size() - 1)},
      {"huge colour length", good.substr(0, 8) + Le32(0xFFFFFFF0) + frame},
      {"alpha length missing", "MJA\x01" + good.substr(4)},
      {"alpha past the end", "MJA\x01" + good.substr(4) + Le32(grey.size() + 1) + grey},
      {"frame 0 not a JPEG", good.substr(0, 8) + Le32(6) + "abcdef"},
      {"empty alpha plane", "MJA\x01" + good.substr(4) + Le32(0)},
  };
  // Each damaged file must fail and leave no frames indexed, not a partial index.
  for (const auto& c : cases) {
    auto a = Open(c.bytes);
    EXPECT_TRUE(a->failed) << c.what;
    EXPECT_EQ(a->mja.FrameCount(), 0u) << c.what;
  }
  // The good file and trailing bytes shorter than a length are accepted.
  EXPECT_FALSE(Open(good)->failed);
  // Three trailing bytes are fewer than a 4-byte length, so they are ignored rather than read as
  // another frame.
  EXPECT_FALSE(Open(good + "xyz")->failed);
  // The alpha-flagged file with a correct alpha length is accepted.
  EXPECT_FALSE(Open("MJA\x01" + good.substr(4) + Le32(grey.size()) + grey)->failed);
}

TEST(Mja, AFrameThatDoesNotDecodeStopsTheAnimationWhereItIs) {
  CMjaWriter writer(10, false);
  writer.AddFrame(Flat(3, 10));
  writer.AddFrame(Flat(3, 12));
  writer.AddFrame("not a jpeg");
  writer.AddFrame(Flat(3, 16));
  // Only frame 0 has to decode for Open to succeed; frame 2 is bad but the file still opens.
  auto a = Open(writer.Bytes());
  ASSERT_FALSE(a->failed);
  a->mja.Update(1000);
  a->mja.Update(1100);
  EXPECT_EQ(a->mja.ShownFrame(), 1);
  // 200 ms would be frame 2, which does not decode, so frame 1 stays and FrameDuration drops to 0.
  a->mja.Update(1200);
  EXPECT_EQ(a->mja.ShownFrame(), 1);
  EXPECT_EQ(a->mja.FrameDuration(), 0);
  a->mja.Update(1300);
  EXPECT_EQ(a->mja.ShownFrame(), 1);
}

TEST(MjaWriter, PicturesRoundTripWithTheirAlpha) {
  CSurface picture;
  // Init returns false on success.
  ASSERT_FALSE(picture.Init(kSide, kSide, ISurface::PIXEL_A8R8G8B8, 0));
  picture.Fill(static_cast<int>(0x80204060u));  // A 0x80, R 0x20, G 0x40, B 0x60
  CMjaWriter writer(24, true);
  ASSERT_FALSE(writer.AddPicture(picture, 95));
  auto a = Open(writer.Bytes());
  ASSERT_FALSE(a->failed);
  // The surface stores each pixel as B, G, R, A in memory; all four must come back within 3 of
  // what was written.
  const uint8_t* pixel = a->surface->GetLine(5) + 4 * 5;
  EXPECT_NEAR(pixel[0], 0x60, 3);
  EXPECT_NEAR(pixel[1], 0x40, 3);
  EXPECT_NEAR(pixel[2], 0x20, 3);
  EXPECT_NEAR(pixel[3], 0x80, 3);
}

}  // namespace
}  // namespace sorbeth::test
