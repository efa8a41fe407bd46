/*
 * Supplies the graphics tests with image files read from a folder, seeded byte patterns, and a
 * pixel-by-pixel comparison whose failures leave PNG files to inspect. CompareImages saves its
 * images through WriteImage, and LoadImageFile picks the JPEG or PNG decoder by extension. Like
 * the loaders, LoadImageFile reports true on failure.
 */
#include "GraphicsTestSupport.h"

#include <cstdio>
#include <cstring>

#include "graphics/Jpg.h"
#include "graphics/Png.h"
#include "support/TestSupport.h"

namespace sorbeth::test {

// Returns null for anything that is not a regular file, including a missing one. The error_code
// overload keeps filesystem errors from throwing. Only a found file adds to opens.
std::unique_ptr<IImageStream> CFolderImageSource::Open(const std::string& name) {
  const std::filesystem::path path = folder_ / name;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  ++opens;
  return std::make_unique<CMemoryImageStream>(ReadFileBytes(path));
}

void FillPattern(CSurface& s, ISurface::PIXEL_BITS bits, int width, int height, uint32_t seed) {
  s.Init(width, height, bits, 0);
  s.Lock();
  // Each call takes one linear congruential step and returns bits 16 to 23 of the new state, so
  // the same seed always gives the same bytes.
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0xFF);
  };
  for (int y = 0; y < height; ++y) {
    uint8_t* row = s.GetLine(y);
    for (int i = 0; i < width * s.GetBytesPerPixel(); ++i) {
      const int r = next();
      // About 40 of every 256 draws become 0 and 40 become 255. Otherwise a second draw supplies
      // the byte, so runs of both extremes mix with random values.
      row[i] = static_cast<uint8_t>(r < 40 ? 0 : r > 215 ? 255 : next());
    }
  }
  s.Unlock();
}

namespace {

void WriteImage(const ISurface& s, const std::string& file) {
  std::string png;
  // Save reports false on success, so a failed encode writes no file.
  if (!CPng().Save(&s, png, -1)) WriteFileBytes(file, png);
}

}  // namespace

std::string CompareImages(const ISurface& actual, const ISurface& expected,
                          const std::string& name) {
  // snprintf truncates messages longer than 159 characters.
  char text[160] = "";
  const int w = expected.GetWidth(), h = expected.GetHeight();
  if (actual.GetWidth() != w || actual.GetHeight() != h ||
      actual.GetPixelBits() != expected.GetPixelBits()) {
    std::snprintf(text, sizeof text, "size or format differ: %dx%d/%d, want %dx%d/%d",
                  actual.GetWidth(), actual.GetHeight(), actual.GetPixelBits(), w, h,
                  expected.GetPixelBits());
    return text;
  }
  CSurface diff;
  diff.Init(w, h, ISurface::PIXEL_X8R8G8B8, 0);
  bool differs = false;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int a = actual.GetPixel(CPoint(x, y)), e = expected.GetPixel(CPoint(x, y));
      if (a == e) continue;
      // Only the first differing pixel in row order goes into the message, but every differing
      // pixel is marked.
      if (!differs) {
        std::snprintf(text, sizeof text, "pixel (%d, %d): got %08X, want %08X", x, y,
                      static_cast<unsigned>(a), static_cast<unsigned>(e));
      }
      differs = true;
      std::memset(diff.GetLine(y) + x * 4, 0xFF, 4);
    }
  }
  if (!differs) return "";
  WriteImage(actual, name + "-actual.png");
  WriteImage(expected, name + "-expected.png");
  WriteImage(diff, name + "-diff.png");
  return text;
}

bool LoadImageFile(const std::filesystem::path& path, ISurface& out) {
  CMemoryImageStream stream(ReadFileBytes(path));
  // The match is case-sensitive. Any other extension, ".JPG" included, goes to the PNG loader.
  const std::string ext = path.extension().string();
  if (ext == ".jpg" || ext == ".jpeg") return CJpg().Load(&out, stream);
  return CPng().Load(&out, stream);
}

}  // namespace sorbeth::test
