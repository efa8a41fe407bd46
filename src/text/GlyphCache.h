// The process-wide store of glyph images. A glyph is drawn once per face, colours, size, style
// and character and then shared by every message layer; nothing is evicted. The texture pages
// of each size class (size / 8) are allocated here too, so that the glyphs of one size draw from
// few pages.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "text/GlyphAtlas.h"

namespace sorbeth {

struct CGlyphKey {
  std::string face;  // the face as the text asked for it
  uint32_t color = 0;
  uint32_t shadowColor = 0;
  uint32_t outlineColor = 0;
  // Size in bits 16-23, the font renderer's style bits in bits 24-31, the code in bits 0-15.
  uint32_t sizeStyleCode = 0;
  // The game's encoding: the same code is another character in another encoding.
  int encoding = 0;

  bool operator==(const CGlyphKey&) const = default;
};

struct CGlyphKeyHash {
  size_t operator()(const CGlyphKey& key) const;
};

class CGlyphCache {
 public:
  static CGlyphCache& Instance();

  // The cached image, or null.
  const CClippedSurface* Find(const CGlyphKey& key) const;
  void Store(const CGlyphKey& key, const CClippedSurface& glyph);
  // The pages of size class `sizeClass`, made on first use.
  CGlyphAtlas& Atlas(int sizeClass) { return atlases_[sizeClass]; }
  size_t Count() const { return glyphs_.size(); }
  // Forgets every glyph and page (for tests and benchmarks that need a first drawing again).
  void Clear();

 private:
  std::unordered_map<CGlyphKey, CClippedSurface, CGlyphKeyHash> glyphs_;
  std::map<int, CGlyphAtlas> atlases_;
};

}  // namespace sorbeth
