/*
 * Implements the software surface as one heap block. Init replaces the block, and GetLine turns a
 * row into a pointer at row times pitch; GetPixel, Fill and Clear all work through that block.
 * Init, Fill and Clear each take a new revision first, even when they then fail or find no pixels.
 */
#include "graphics/Surface.h"

#include <cstring>

namespace sorbeth {

uint64_t ISurface::NextRevision() {
  static uint64_t counter = 0;  // user-interface thread only
  // Pre-increment makes the first revision handed out 1.
  return ++counter;
}

bool CSurface::Init(int width, int height, PIXEL_BITS bits, int flags) {
  // The old block and size go first, so every failing return below leaves width and height 0 and
  // no pixels, while bits_ and flags_ keep their old values.
  buffer_.reset();
  width_ = 0;
  height_ = 0;
  MarkPixelsChanged();
  if (!IsKnownPixelBits(bits) || width < 0 || height < 0) return true;
  // Computed in 64 bits: 40000 x 40000 x 4 is 6.4e9, which would overflow int, and the limit below
  // refuses it.
  const int64_t size = int64_t{width} * height * BytesPerPixel(bits);
  if (size > kMaxBufferSize) return true;
  // A zero width or height allocates nothing but still succeeds, so GetLine on that surface
  // returns null.
  if (size > 0) {
    buffer_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1)));
    if (!buffer_) return true;
  }
  width_ = width;
  height_ = height;
  bits_ = bits;
  flags_ = flags;
  return false;
}

uint8_t* CSurface::GetLine(int y) {
  if (!buffer_ || y < 0 || y >= height_) return nullptr;
  return buffer_.get() + static_cast<size_t>(y) * GetPitch();
}

const uint8_t* CSurface::GetLine(int y) const {
  if (!buffer_ || y < 0 || y >= height_) return nullptr;
  return buffer_.get() + static_cast<size_t>(y) * GetPitch();
}

int CSurface::GetPixel(const IPoint& point) const {
  const int x = point.GetX();
  const uint8_t* line = GetLine(point.GetY());
  if (!line || x < 0 || x >= width_) return -1;
  if (bits_ == PIXEL_A8) return line[x];
  uint32_t value;
  // memcpy reads the four bytes in native order without needing an aligned address.
  std::memcpy(&value, line + x * 4, 4);
  return static_cast<int>(value);
}

void CSurface::Fill(int value) {
  MarkPixelsChanged();
  if (!buffer_) return;
  const size_t size = static_cast<size_t>(GetBufferSize());
  if (bits_ == PIXEL_A8) {
    std::memset(buffer_.get(), value & 0xFF, size);
    return;
  }
  const uint32_t word = static_cast<uint32_t>(value);
  uint8_t* p = buffer_.get();
  // The buffer size is a multiple of 4 here, so the loop writes whole words only.
  for (size_t i = 0; i < size; i += 4) std::memcpy(p + i, &word, 4);
}

void CSurface::Clear() {
  MarkPixelsChanged();
  if (buffer_) std::memset(buffer_.get(), 0, static_cast<size_t>(GetBufferSize()));
}

}  // namespace sorbeth
