// JPEG decoding into surfaces through libjpeg: fast integer inverse DCT, no fancy upsampling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/GraphicLoader.h"

namespace sorbeth {

class CJpg : public IGraphicLoader {
 public:
  void GetExtensions(std::vector<std::string>& list) const override;
  // Reads the whole file and decodes it without an alpha plane.
  bool Load(ISurface* surface, IImageStream& file) override;
  // Three components -> PIXEL_X8R8G8B8 (fourth byte 255), or PIXEL_A8R8G8B8 when an alpha JPEG
  // is given, whose grey values (it must have the same size) become the alpha bytes; one
  // component without alpha -> PIXEL_A8. Anything else, a decoder error, a truncated file or an
  // image of more than 1 GiB of pixels fails. True on failure.
  bool Decode(ISurface* surface, const uint8_t* data, size_t length, const uint8_t* alphaData,
              size_t alphaLength);

 private:
  std::vector<uint8_t> alphaPlane_;  // grown as needed, never shrunk
  std::string fileBytes_;
};

}  // namespace sorbeth
