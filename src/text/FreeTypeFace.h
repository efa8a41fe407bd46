// One FreeType face: opened from bytes in memory or from an installed font file, sized by its
// cell (ascender to descender = the requested pixel size), rendering 8-bit coverage bitmaps.
//
// FreeType is used on the user-interface thread only; all faces share one library object, which
// lives until the process ends (faces held by process-wide caches may outlive everything else).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/Font.h"

struct FT_FaceRec_;

namespace sorbeth {

class CFreeTypeFace {
 public:
  // Face `index` of a font file held in memory (kept alive by the face); null when FreeType does
  // not take the bytes as a font.
  static std::unique_ptr<CFreeTypeFace> FromMemory(std::shared_ptr<const std::string> bytes,
                                                   int index = 0);
  // Face `index` of the font file at `path` (an installed font); null when it cannot be opened.
  static std::unique_ptr<CFreeTypeFace> FromPath(const std::string& path, int index = 0);
  ~CFreeTypeFace();
  CFreeTypeFace(const CFreeTypeFace&) = delete;
  CFreeTypeFace& operator=(const CFreeTypeFace&) = delete;

  // Asks for a cell `size` pixels high; true on failure (a face without scalable outlines or
  // a matching strike, or a size of 0).
  bool SetCellSize(int size);
  int GetCellSize() const { return cellSize_; }
  // Ascender in pixels: face ascender x vertical pixels per em / units per em.
  int GetAscent() const { return ascent_; }
  bool HasGlyph(char32_t codePoint) const;

  // Renders `codePoint` into `out` (1 byte per pixel, cell height = the cell size, the bitmap
  // placed on the baseline at `ascent`); `embolden` and `oblique` synthesise bold and italic.
  // True when the face has no glyph for it or rendering fails.
  bool Render(char32_t codePoint, bool embolden, bool oblique, CGlyphBitmap& out);

  // Bar metrics in pixels at the current size: rows counted from the top of the cell.
  struct CMetrics {
    int strikeoutThickness = 0;
    int strikeoutRow = 0;
    int underlineThickness = 0;
    int underlineRow = 0;
    int averageWidth = 0;  // the average character width (the half-width space)
  };
  CMetrics GetMetrics() const;
  // The face's own bold and italic (synthesis is only needed without them).
  bool IsBold() const;
  bool IsItalic() const;

 private:
  CFreeTypeFace(FT_FaceRec_* face, std::shared_ptr<const std::string> bytes);

  FT_FaceRec_* face_;
  std::shared_ptr<const std::string> bytes_;
  int cellSize_ = 0;
  int ascent_ = 0;
  std::vector<uint8_t> buffer_;  // converted bitmaps (one-bit and colour glyphs)
};

}  // namespace sorbeth
