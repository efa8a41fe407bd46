/*
 * Builds an ".mja" byte stream in memory in the layout CMja::Open reads. The constructor writes
 * the magic, the flag byte and the frame rate. AddFrame appends each frame's length-prefixed
 * colour JPEG and, for alpha streams, the alpha JPEG. AddPicture converts a surface's pixels and
 * encodes them before handing the result to AddFrame.
 */
#include "video/MjaWriter.h"

#include <vector>

#include "graphics/JpegEncoder.h"

namespace sorbeth {

CMjaWriter::CMjaWriter(uint32_t fps, bool alpha) : alpha_(alpha) {
  bytes_ = "MJA";
  bytes_.push_back(static_cast<char>(alpha ? 1 : 0));
  AppendLength(fps);
}

// Writes low byte first; bits above 32 are dropped, so 300 becomes 2C 01 00 00.
void CMjaWriter::AppendLength(size_t length) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes_.push_back(static_cast<char>((length >> shift) & 0xFF));
  }
}

void CMjaWriter::AddFrame(const std::string& colorJpeg, const std::string& alphaJpeg) {
  AppendLength(colorJpeg.size());
  bytes_ += colorJpeg;
  if (alpha_) {
    AppendLength(alphaJpeg.size());
    bytes_ += alphaJpeg;
  }
  ++frames_;
}

bool CMjaWriter::AddPicture(const ISurface& surface, int quality) {
  const int width = surface.GetWidth(), height = surface.GetHeight();
  // A8 surfaces carry no colour and are refused, as are empty sizes; true means failure.
  if (surface.GetPixelBits() == ISurface::PIXEL_A8 || width <= 0 || height <= 0) return true;
  // Surfaces hold B, G, R, A bytes; JPEG wants R, G, B, and the alpha plane as grey.
  std::vector<uint8_t> rgb(size_t(width) * height * 3), grey(alpha_ ? size_t(width) * height : 0);
  const bool opaque = surface.GetPixelBits() == ISurface::PIXEL_X8R8G8B8;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = surface.GetLine(y);
    if (!in) return true;
    uint8_t* out = &rgb[size_t(y) * width * 3];
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      // An opaque surface's fourth byte is not alpha, so its alpha plane is written fully opaque.
      if (alpha_) grey[size_t(y) * width + x] = opaque ? 255 : in[3];
    }
  }
  std::string color, alpha;
  if (EncodeJpeg(CJpegSamples{width, height, 3, rgb.data(), width * 3}, quality, false, color)) {
    return true;
  }
  // Without alpha the alpha string stays empty, and AddFrame does not write it.
  if (alpha_ &&
      EncodeJpeg(CJpegSamples{width, height, 1, grey.data(), width}, quality, false, alpha)) {
    return true;
  }
  AddFrame(color, alpha);
  return false;
}

}  // namespace sorbeth
