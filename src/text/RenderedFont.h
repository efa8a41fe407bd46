// The pre-rendered font back end: glyph images made in advance, one ".rft" file per face and
// size ("gothic" at 24 pixels is gothic_24.rft). Each glyph is an image file whose width is the
// advance and whose height is the cell; images without 4-byte colour are coverage.
#pragma once

#include <memory>
#include <string>

#include "graphics/GraphicLoaders.h"
#include "graphics/Surface.h"
#include "text/Font.h"
#include "text/RenderedFontFile.h"

namespace sorbeth {

class CRenderedFont : public CFont {
 public:
  // Glyph images larger than this in either direction are refused (no font size comes near it).
  static constexpr int kMaxGlyphSide = 2048;

  explicit CRenderedFont(CRenderedFontFile::Opener opener = {});

  // Finds face_size.rft: its header (code 0) or, for files without one, the glyph of "A".
  bool Select(const std::string& face, int charset, int size, bool bold, bool italic) override;
  // A code the file has no entry for is drawn as an empty cell when it is a space; other
  // missing codes, and images that do not decode, fail.
  bool GetGlyph(uint16_t code, CGlyphBitmap& out) override;

  // Whether the selected file's glyph images carry colour (4 bytes per pixel).
  bool IsColor32() const { return color32_; }
  const std::string& GetFileName() const { return fileName_; }

 private:
  CRenderedFontFile::Opener opener_;
  CGraphicLoaders loaders_;
  std::string fileName_;  // empty until a Select succeeded
  bool color32_ = false;
  CSurface image_;               // the last glyph image as decoded
  std::vector<uint8_t> pixels_;  // the last glyph in the bytes per pixel the file promises
};

}  // namespace sorbeth
