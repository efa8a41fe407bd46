/*
 * Grows a glyph's cell so the offset bitmap fits inside it.
 */
#include "text/Font.h"

#include <algorithm>

namespace sorbeth {

void CGlyphBitmap::FitCell() {
  advance = std::max(advance, left + width);
  cellHeight = std::max(cellHeight, top + rows);
}

}  // namespace sorbeth
