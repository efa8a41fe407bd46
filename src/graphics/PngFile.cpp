/*
 * Copies the caller's rows into an opaque 32-bit surface, encodes it with CPng at the library's
 * default zlib level, and writes the bytes with WriteFileAtomically. Any failing step returns
 * true.
 */
#include "graphics/PngFile.h"

#include <cstring>

#include "file/AtomicFile.h"
#include "graphics/Png.h"
#include "graphics/Surface.h"

namespace sorbeth {

bool WritePngFile(const std::string& path, int width, int height, int pitch, const uint8_t* bgra) {
  CSurface surface;
  if (!bgra || surface.Init(width, height, ISurface::PIXEL_X8R8G8B8, 0)) return true;
  for (int y = 0; y < height; ++y) {
    // Rows may be padded; only width * 4 bytes of each are copied.
    std::memcpy(surface.GetLine(y), bgra + static_cast<size_t>(y) * pitch,
                static_cast<size_t>(width) * 4);
  }
  std::string png;
  CPng encoder;
  if (encoder.Save(&surface, png, -1)) return true;
  return WriteFileAtomically(path, png);
}

}  // namespace sorbeth
