/*
 * Packs glyph rectangles onto shared texture pages, shelf by shelf. Allocate moves a cursor along
 * the current shelf, starts a new shelf below when the row is full, and opens a new page when the
 * shelf would run past the bottom. NewPage makes and clears each surface.
 */
#include "text/GlyphAtlas.h"

#include <algorithm>

namespace sorbeth {

std::shared_ptr<ISurface> CGlyphAtlas::NewPage(int width, int height, ISurfaceFactory& surfaces) {
  std::shared_ptr<ISurface> page = surfaces.Create();
  // A nonzero Init result counts as failure, so the caller gets null.
  if (!page || page->Init(width, height, ISurface::PIXEL_A8R8G8B8, 0)) return nullptr;
  page->Clear();
  return page;
}

CClippedSurface CGlyphAtlas::Allocate(int width, int height, ISurfaceFactory& surfaces) {
  if (width < 1 || height < 1) return {};
  if (width > kPageWidth || height > kPageHeight) {
    std::shared_ptr<ISurface> own = NewPage(width, height, surfaces);
    if (!own) return {};
    return {own, CRect(0, 0, width, height)};
  }
  // Example: with the cursor at x 500 and a width of 20, 520 > 512, so the cursor goes to x 0 on a
  // new shelf one pixel below the tallest glyph of the last one.
  if (kPageWidth < cursorX_ + width) {
    cursorX_ = 0;
    cursorY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  // The shelf move can push past the bottom. A fresh page resets all three cursors, while the old
  // page lives on through the areas already handed out.
  if (!page_ || kPageHeight < cursorY_ + height) {
    std::shared_ptr<ISurface> page = NewPage(kPageWidth, kPageHeight, surfaces);
    if (!page) return {};
    page_ = std::move(page);
    cursorX_ = cursorY_ = shelfHeight_ = 0;
  }
  shelfHeight_ = std::max(shelfHeight_, height);
  CClippedSurface area{page_, CRect(cursorX_, cursorY_, width, height)};
  // The +1 leaves the one-pixel gap before the next glyph on this shelf.
  cursorX_ += width + 1;
  return area;
}

}  // namespace sorbeth
