// Writes ".mja" animations (the layout is described in Mja.h): the converter tool's output, and
// the fixtures of tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/Surface.h"

namespace sorbeth {

class CMjaWriter {
 public:
  // Starts a file of `fps` frames per second whose frames carry an alpha plane when `alpha`.
  CMjaWriter(uint32_t fps, bool alpha);

  // Appends one frame of JPEG data; `alphaJpeg` is written only when the file carries alpha.
  void AddFrame(const std::string& colorJpeg, const std::string& alphaJpeg = {});
  // Encodes the picture of `surface` (A8R8G8B8 or X8R8G8B8) at `quality` and appends it; the
  // alpha plane comes from the surface's fourth byte (255 for an opaque surface). True on failure.
  bool AddPicture(const ISurface& surface, int quality);

  bool HasAlpha() const { return alpha_; }
  int FrameCount() const { return frames_; }
  const std::string& Bytes() const { return bytes_; }

 private:
  void AppendLength(size_t length);

  bool alpha_;
  int frames_ = 0;
  std::string bytes_;
};

}  // namespace sorbeth
