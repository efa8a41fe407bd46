/*
 * Builds screenshot PNGs from a captured surface and writes them to disk. MakeScreenshotPng first
 * crops the margins with CropSurface. ScaleSurface then halves into two alternating scratch
 * surfaces until no axis shrinks by more than half, and finishes with one bilinear pass. The
 * result is encoded as PNG. Every step returns true on failure, and the caller stops at the first
 * one. ScreenshotFileName and WriteScreenshotFile turn a name into a path below the save folder.
 */
#include "graphics/Screenshot.h"

#include <cstring>

#include "file/AtomicFile.h"
#include "graphics/Png.h"

namespace sorbeth {

bool CropSurface(const ISurface& source, int x, int y, int width, int height, ISurface& out) {
  // The bounds are summed in 64 bits so that x + width cannot overflow int.
  if (x < 0 || y < 0 || width < 1 || height < 1 || int64_t{x} + width > source.GetWidth() ||
      int64_t{y} + height > source.GetHeight() || !source.GetLine(0)) {
    return true;
  }
  if (out.Init(width, height, source.GetPixelBits(), 0)) return true;
  const int bpp = source.GetBytesPerPixel();
  out.Lock();
  for (int row = 0; row < height; ++row) {
    std::memcpy(out.GetLine(row), source.GetLine(y + row) + x * bpp, size_t(width) * bpp);
  }
  out.Unlock();
  return false;
}

bool HalveSurface(const ISurface& source, ISurface& out) {
  const int sw = source.GetWidth(), sh = source.GetHeight();
  if (sw < 1 || sh < 1 || source.GetBytesPerPixel() != 4 || !source.GetLine(0)) return true;
  const int w = (sw + 1) / 2, h = (sh + 1) / 2;
  if (out.Init(w, h, source.GetPixelBits(), 0)) return true;
  out.Lock();
  for (int y = 0; y < h; ++y) {
    const uint8_t* r0 = source.GetLine(2 * y);
    const uint8_t* r1 = source.GetLine(std::min(2 * y + 1, sh - 1));
    uint8_t* dst = out.GetLine(y);
    for (int x = 0; x < w; ++x) {
      // For sw = 5 and x = 2, both columns are 4, so the last pixel is averaged with itself. The +
      // 2 rounds: for example, 1, 1, 2, 2 gives 8 >> 2 = 2.
      const int x0 = 2 * x * 4, x1 = std::min(2 * x + 1, sw - 1) * 4;
      for (int c = 0; c < 4; ++c) {
        dst[x * 4 + c] =
            static_cast<uint8_t>((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) >> 2);
      }
    }
  }
  out.Unlock();
  return false;
}

namespace {

bool ScaleBilinear(const ISurface& source, int width, int height, ISurface& out) {
  const int sw = source.GetWidth(), sh = source.GetHeight();
  if (out.Init(width, height, ISurface::PIXEL_X8R8G8B8, 0)) return true;
  // A step of 0xFFFF / 0x10000 per pixel would blend every pixel with its left or upper neighbour
  // on an axis that keeps its size; such an axis steps exactly one pixel.
  const int64_t stepX = sw == width ? 0x10000 : int64_t{sw} * 0xFFFF / width;
  const int64_t stepY = sh == height ? 0x10000 : int64_t{sh} * 0xFFFF / height;
  out.Lock();
  for (int y = 0; y < height; ++y) {
    const int64_t sy = y * stepY;
    const int iy = static_cast<int>(sy >> 16), fy = static_cast<int>((sy >> 8) & 0xFF);
    const uint8_t* r0 = source.GetLine(iy);
    const uint8_t* r1 = source.GetLine(std::min(iy + 1, sh - 1));
    uint8_t* dst = out.GetLine(y);
    for (int x = 0; x < width; ++x) {
      const int64_t sx = x * stepX;
      // With sw = 200 and width = 100 the step is 131070, so x = 99 lands at ix = 197. A step just
      // under sw / width keeps ix below sw.
      const int ix = static_cast<int>(sx >> 16), fx = static_cast<int>((sx >> 8) & 0xFF);
      const int p0 = ix * 4, p1 = std::min(ix + 1, sw - 1) * 4;
      // The four weights add up to 65536, so >> 16 keeps 255 * 65536 within a byte.
      const int w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
      const int w01 = (256 - fx) * fy, w11 = fx * fy;
      for (int c = 0; c < 4; ++c) {
        dst[x * 4 + c] = static_cast<uint8_t>(
            (r0[p0 + c] * w00 + r0[p1 + c] * w10 + r1[p0 + c] * w01 + r1[p1 + c] * w11) >> 16);
      }
    }
  }
  out.Unlock();
  return false;
}

}  // namespace

bool ScaleSurface(const ISurface& source, int width, int height, ISurface& out) {
  if (width < 1 || height < 1 || source.GetWidth() < 1 || source.GetHeight() < 1 ||
      source.GetBytesPerPixel() != 4 || !source.GetLine(0)) {
    return true;
  }
  const ISurface* current = &source;
  CSurface halves[2];
  int next = 0;
  // For example, 1000 wide to 200 is halved to 500 and then 250, then scaled from 250 to 200. The
  // index alternates between the two halves, so each pass reads one buffer and writes the other.
  while (int64_t{width} * 2 < current->GetWidth() || int64_t{height} * 2 < current->GetHeight()) {
    if (HalveSurface(*current, halves[next])) return true;
    current = &halves[next];
    next ^= 1;
  }
  return ScaleBilinear(*current, width, height, out);
}

bool MakeScreenshotPng(const ISurface& held, int marginX, int marginY, int width, int height,
                       std::string& png) {
  // Cleared first, so a failure returns an empty string.
  png.clear();
  const int w = held.GetWidth(), h = held.GetHeight();
  if (w < 1 || h < 1) return true;
  // Negative margins count as none. Margins that leave no width or height make CropSurface fail.
  marginX = std::max(0, marginX), marginY = std::max(0, marginY);
  CSurface cropped, scaled;
  const ISurface* visible = &held;
  if (marginX > 0 || marginY > 0) {
    if (CropSurface(held, marginX, marginY, w - 2 * marginX, h - 2 * marginY, cropped)) return true;
    visible = &cropped;
  }
  if (ScaleSurface(*visible, width, height, scaled)) return true;
  return CPng().Save(&scaled, png, -1);
}

std::string ScreenshotFileName(const std::string& name) {
  const size_t separator = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // A dot only counts in the last component: "a.b/pic" becomes "a.b/pic.png", while "pic.jpg"
  // stays as it is.
  const bool hasExtension =
      dot != std::string::npos && (separator == std::string::npos || dot > separator);
  return hasExtension ? name : name + ".png";
}

bool WriteScreenshotFile(const std::filesystem::path& saveDirectory, const std::string& name,
                         const std::string& bytes) {
  std::string relative = ScreenshotFileName(name);
  for (char& c : relative) {
    // Both separators become '/', which std::filesystem treats as a separator on every platform.
    if (c == '\\') c = '/';
  }
  const std::filesystem::path path = saveDirectory / relative;
  std::error_code error;
  // The error_code overload does not throw. Its result is not checked, and only the write's result
  // is returned.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  // A screenshot replaces an older one of the same name only once it is whole.
  return WriteFileAtomically(path.string(), bytes);
}

}  // namespace sorbeth
