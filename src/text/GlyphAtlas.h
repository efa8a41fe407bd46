// Texture pages for glyph images. Glyphs of one size class share 512 x 512 pages, packed on
// shelves left to right, with one pixel between neighbours; a page that is full stays alive as
// long as glyphs on it are in use, and the next glyph opens a new page.
#pragma once

#include <memory>

#include "graphics/Geometry.h"
#include "graphics/Surface.h"

namespace sorbeth {

// An area of a texture page: the image of one glyph. Empty (no page) when the character has no
// image.
struct CClippedSurface {
  std::shared_ptr<ISurface> page;
  CRect rect;

  bool IsEmpty() const { return page == nullptr; }
};

class CGlyphAtlas {
 public:
  static constexpr int kPageWidth = 512;
  static constexpr int kPageHeight = 512;

  // Reserves `width` x `height` pixels (cleared to 0) on the current page, opening a new page
  // through `surfaces` when the page has no room. A glyph larger than a page gets a page of its
  // own, which the atlas does not keep. Empty when the size is not positive or no surface can be
  // made.
  CClippedSurface Allocate(int width, int height, ISurfaceFactory& surfaces);

  const std::shared_ptr<ISurface>& GetPage() const { return page_; }
  int GetCursorX() const { return cursorX_; }
  int GetCursorY() const { return cursorY_; }
  int GetShelfHeight() const { return shelfHeight_; }

 private:
  static std::shared_ptr<ISurface> NewPage(int width, int height, ISurfaceFactory& surfaces);

  std::shared_ptr<ISurface> page_;
  int cursorX_ = 0;
  int cursorY_ = 0;
  int shelfHeight_ = 0;
};

}  // namespace sorbeth
