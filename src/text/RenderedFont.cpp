/*
 * Serves glyphs from pre-rendered font files. Select picks the file that face and size name, and
 * takes its colour flag and bars from its header or, when it has none, from its magic. GetGlyph
 * reopens that file for each code, decodes the entry's image and copies it into pixels_ at one or
 * four bytes per pixel.
 */
#include "text/RenderedFont.h"

#include "graphics/Jpg.h"
#include "graphics/Png.h"
#include "text/CharCode.h"

namespace sorbeth {

CRenderedFont::CRenderedFont(CRenderedFontFile::Opener opener)
    : opener_(std::move(opener)), loaders_(nullptr) {
  loaders_.AddLoader(std::make_shared<CPng>());
  loaders_.AddLoader(std::make_shared<CJpg>());
}

bool CRenderedFont::Select(const std::string& face, int, int size, bool, bool) {
  // Face "gothic" at size 24 gives gothic_24.rft; charset, bold and italic play no part.
  const std::string name = face + "_" + std::to_string(size) + ".rft";
  CRenderedFontFile file(opener_);
  std::string header;
  const bool hasHeader = !ReadRenderedGlyph(file, name, 0, header);
  // A file without a readable header still counts when it has a glyph for code 65, and this reopen
  // leaves file open for the magic check below.
  if (!hasHeader && file.OpenGlyph(name, 65)) return true;
  fileName_ = name;
  size_ = static_cast<uint8_t>(size);
  if (hasHeader) {
    const CRftHeader h = ParseRftHeader(header);
    color32_ = h.color32;
    SetBars(h.strikeoutSize, h.strikeoutPosition, h.underscoreSize, h.underscorePosition);
  } else {
    color32_ = file.GetMagic() == RftMagic::kRft2;
    SetBars(0, 0, 0, 0);
  }
  return false;
}

bool CRenderedFont::GetGlyph(uint16_t code, CGlyphBitmap& out) {
  if (fileName_.empty()) return true;
  CRenderedFontFile file(opener_);
  std::string bytes;
  // Code 0 is the header entry, so it is never drawn and is handled like a missing code.
  if (code == 0 || ReadRenderedGlyph(file, fileName_, code, bytes)) {
    out = CGlyphBitmap();
    out.cellHeight = size_;
    if (code == 32) {
      // A missing space is half the size rounded up: size 24 gives 12, size 25 gives 13.
      out.advance = (size_ + 1) / 2;
    } else if (IsFullWidthSpaceCode(code, encoding_)) {
      out.advance = size_;
    } else {
      return true;
    }
    return false;
  }
  CMemoryImageStream stream(bytes.data(), bytes.size());
  if (loaders_.Load(&image_, stream)) return true;
  const int width = image_.GetWidth(), height = image_.GetHeight();
  if (width < 1 || height < 1 || width > kMaxGlyphSide || height > kMaxGlyphSide) return true;
  // The file promises coverage or colour; an image of the other kind is converted.
  const int bpp = color32_ && image_.GetBytesPerPixel() == 4 ? 4 : 1;
  pixels_.assign(static_cast<size_t>(width) * height * bpp, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = image_.GetLine(y);
    uint8_t* dst = pixels_.data() + static_cast<size_t>(y) * width * bpp;
    for (int x = 0; x < width; ++x) {
      if (bpp == 4) {
        std::copy(src + x * 4, src + x * 4 + 4, dst + x * 4);
        // Opaque images have no alpha byte of their own.
        if (image_.GetPixelBits() == ISurface::PIXEL_X8R8G8B8) dst[x * 4 + 3] = 255;
      } else if (image_.GetBytesPerPixel() == 1) {
        dst[x] = src[x];
      } else if (image_.GetPixelBits() == ISurface::PIXEL_A8R8G8B8) {
        dst[x] = src[x * 4 + 3];
      } else {
        dst[x] = static_cast<uint8_t>((src[x * 4] + src[x * 4 + 1] + src[x * 4 + 2]) / 3);
      }
    }
  }
  out = CGlyphBitmap();
  // The bitmap points into pixels_, so it holds only until the next GetGlyph refills it.
  out.bits = pixels_.data();
  out.advance = width;
  out.cellHeight = height;
  out.width = width;
  out.rows = height;
  out.bytesPerPixel = bpp;
  out.pitch = width * bpp;
  return false;
}

}  // namespace sorbeth
