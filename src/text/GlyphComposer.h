// The picture of one glyph cell: the character's coverage drawn in the text colour, with an
// optional drop shadow, an outline ring and the underline and strikeout bars, as straight
// (not premultiplied) B, G, R, A pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "text/Font.h"

namespace sorbeth {

struct CGlyphStyle {
  bool shadow = false;
  bool outline = false;
  bool underline = false;
  bool strikeout = false;
  uint32_t color = 0xFFFFFF;  // 0xRRGGBB
  uint32_t shadowColor = 0;
  uint32_t outlineColor = 0;
  // Bars, rows from the top of the back end's cell.
  int underlineRow = 0;
  int underlineThickness = 0;
  int strikeoutRow = 0;
  int strikeoutThickness = 0;

  // The room shadow and outline add to the back end's cell: one pixel for the shadow, one on
  // each side for the outline.
  int Extra() const { return (shadow ? 1 : 0) + (outline ? 2 : 0); }
};

class CGlyphComposer {
 public:
  // Draws `glyph` into the cell of `width` x `height` pixels at `cell` (rows `pitch` bytes
  // apart), which must be all zero. The cell is the glyph's advance and cell height plus
  // style.Extra(). Bitmaps with 4 bytes per pixel carry their own colour: their alpha is the
  // coverage and their colour takes the place of the text colour.
  void Compose(const CGlyphBitmap& glyph, const CGlyphStyle& style, uint8_t* cell, int pitch,
               int width, int height);

 private:
  std::vector<uint8_t> mask_;  // the outline mask, kept between glyphs
};

}  // namespace sorbeth
