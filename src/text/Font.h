// A font back end: selects a face at a pixel size and hands out the coverage bitmap of one
// character at a time, with the cell it sits in and the rows of the underline and strikeout bars.
//
// The font renderer asks its back ends in order (a font file, a pre-rendered ".rft" family, an
// installed font); the first whose Select succeeds draws the text.
#pragma once

#include <cstdint>
#include <string>

#include "base/TextEncoding.h"

namespace sorbeth {

// One character as a back end draws it. The bitmap lies inside the cell: its offsets are never
// negative, and the cell is at least as large as offset plus bitmap. The bits stay valid until the
// back end's next GetGlyph or Select.
struct CGlyphBitmap {
  const uint8_t* bits = nullptr;  // coverage 0..255 (or B, G, R, A with 4 bytes per pixel)
  int advance = 0;                // cell width
  int cellHeight = 0;
  int left = 0;  // bitmap offsets inside the cell
  int top = 0;
  int width = 0;
  int rows = 0;
  int bytesPerPixel = 1;
  int pitch = 0;

  // Makes the cell hold the bitmap.
  void FitCell();
};

class CFont {
 public:
  virtual ~CFont() = default;

  // Selects `face` at `size` pixels; `charset` is the requested character set (128, Shift-JIS).
  // True on failure; a failed Select leaves the back end without a face only where it says so.
  virtual bool Select(const std::string& face, int charset, int size, bool bold, bool italic) = 0;
  // The glyph of `code` (a Shift-JIS or EUC-JP double-byte code, a single byte, or a UTF-16 unit
  // in UTF-8 games); true when the back end cannot draw it.
  virtual bool GetGlyph(uint16_t code, CGlyphBitmap& out) = 0;

  uint8_t GetSize() const { return size_; }
  int GetStrikeoutThickness() const { return strikeoutThickness_; }
  int GetStrikeoutRow() const { return strikeoutRow_; }
  int GetUnderlineThickness() const { return underlineThickness_; }
  int GetUnderlineRow() const { return underlineRow_; }

  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
  TextEncoding GetEncoding() const { return encoding_; }

 protected:
  void SetBars(int strikeoutThickness, int strikeoutRow, int underlineThickness, int underlineRow) {
    strikeoutThickness_ = strikeoutThickness;
    strikeoutRow_ = strikeoutRow;
    underlineThickness_ = underlineThickness;
    underlineRow_ = underlineRow;
  }

  uint8_t size_ = 0;
  TextEncoding encoding_ = kShiftJis;

 private:
  int strikeoutThickness_ = 0;
  int strikeoutRow_ = 0;
  int underlineThickness_ = 0;
  int underlineRow_ = 0;
};

}  // namespace sorbeth
