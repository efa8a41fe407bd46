// Images for tests: surfaces filled from a function, PNG encoding and decoding through the
// engine's own codec, and exact frame comparison that leaves the evidence behind on failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/GraphicLoader.h"
#include "graphics/Png.h"
#include "graphics/Surface.h"
#include "support/TestSupport.h"

namespace sorbeth::test {

// A surface whose pixel (x, y) is `pixel(x, y)`: 0xAARRGGBB, or the coverage byte for PIXEL_A8.
template <class F>
std::unique_ptr<CSurface> MakeImage(int width, int height, ISurface::PIXEL_BITS bits, F pixel) {
  auto s = std::make_unique<CSurface>();
  s->Init(width, height, bits, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = s->GetLine(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixel(x, y);
      if (bits == ISurface::PIXEL_A8) {
        row[x] = static_cast<uint8_t>(v);
      } else {
        for (int i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<uint8_t>(v >> (8 * i));
      }
    }
  }
  return s;
}

inline std::string EncodeImage(const ISurface& surface) {
  CPng png;
  std::string bytes;
  png.Save(&surface, bytes, -1);
  return bytes;
}

// Decodes a PNG file; null when it cannot be read.
inline std::unique_ptr<CSurface> LoadImage(const std::filesystem::path& path) {
  const std::string bytes = ReadFileBytes(path);
  CMemoryImageStream stream(bytes.data(), bytes.size());
  auto surface = std::make_unique<CSurface>();
  CPng png;
  if (png.Load(surface.get(), stream)) return nullptr;
  return surface;
}

// Compares the colour bytes (B, G, R) of two frames. On a difference, writes NAME-actual.png,
// NAME-expected.png and NAME-diff.png (white where they differ) into the working directory and
// returns a description of the first difference; "" when equal.
inline std::string CompareImages(const ISurface& actual, const ISurface& expected,
                                 const std::string& name) {
  if (actual.GetWidth() != expected.GetWidth() || actual.GetHeight() != expected.GetHeight()) {
    return "size " + std::to_string(actual.GetWidth()) + "x" + std::to_string(actual.GetHeight()) +
           " instead of " + std::to_string(expected.GetWidth()) + "x" +
           std::to_string(expected.GetHeight());
  }
  std::string first;
  CSurface diff;
  diff.Init(actual.GetWidth(), actual.GetHeight(), ISurface::PIXEL_X8R8G8B8, 0);
  for (int y = 0; y < actual.GetHeight(); ++y) {
    const uint8_t* a = actual.GetLine(y);
    const uint8_t* e = expected.GetLine(y);
    uint8_t* d = diff.GetLine(y);
    for (int x = 0; x < actual.GetWidth(); ++x) {
      bool same = true;
      for (int i = 0; i < 3; ++i) same = same && a[x * 4 + i] == e[x * 4 + i];
      for (int i = 0; i < 4; ++i) d[x * 4 + i] = same ? 0 : 255;
      if (!same && first.empty()) {
        char text[160];
        std::snprintf(text, sizeof(text), "pixel %d,%d is %02x%02x%02x instead of %02x%02x%02x", x,
                      y, a[x * 4 + 2], a[x * 4 + 1], a[x * 4], e[x * 4 + 2], e[x * 4 + 1],
                      e[x * 4]);
        first = text;
      }
    }
  }
  if (!first.empty()) {
    WriteFileBytes(name + "-actual.png", EncodeImage(actual));
    WriteFileBytes(name + "-expected.png", EncodeImage(expected));
    WriteFileBytes(name + "-diff.png", EncodeImage(diff));
  }
  return first;
}

// Two captured frames (pointers to surfaces), both present and the same; NAME names the files a
// difference writes.
#define EXPECT_SAME_FRAME(actual, expected, name)               \
  do {                                                          \
    ASSERT_TRUE((actual) && (expected));                        \
    EXPECT_EQ(CompareImages(*(actual), *(expected), name), ""); \
  } while (0)

}  // namespace sorbeth::test
