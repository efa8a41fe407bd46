/*
 * Keeps one map from glyph keys to page areas and one atlas per size class, both reached through a
 * single function-local instance. Find and Store work on the areas, and Atlas hands out the pages
 * those areas are cut from.
 */
#include "text/GlyphCache.h"

#include <functional>

namespace sorbeth {

size_t CGlyphKeyHash::operator()(const CGlyphKey& key) const {
  size_t h = std::hash<std::string>()(key.face);
  // Packs the colour and size fields pairwise into 64-bit words, keeps the encoding in a word of
  // its own, and folds each word into the face's hash with shifts and a fixed constant.
  for (uint64_t v : {uint64_t{key.color} << 32 | key.shadowColor,
                     uint64_t{key.outlineColor} << 32 | key.sizeStyleCode,
                     static_cast<uint64_t>(key.encoding)}) {
    h ^= std::hash<uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  }
  return h;
}

// Built on the first call; C++ makes that first initialisation thread-safe.
CGlyphCache& CGlyphCache::Instance() {
  static CGlyphCache cache;
  return cache;
}

const CClippedSurface* CGlyphCache::Find(const CGlyphKey& key) const {
  auto it = glyphs_.find(key);
  // The pointer stays valid across later Stores, since unordered_map keeps element addresses on
  // insert, but Clear leaves it dangling.
  return it == glyphs_.end() ? nullptr : &it->second;
}

void CGlyphCache::Store(const CGlyphKey& key, const CClippedSurface& glyph) {
  // Storing an equal key again replaces the earlier area.
  glyphs_[key] = glyph;
}

void CGlyphCache::Clear() {
  glyphs_.clear();
  // Areas already handed out keep their pages alive through shared pointers. Only the atlas
  // cursors are lost, so the next glyph of each size starts a fresh page.
  atlases_.clear();
}

}  // namespace sorbeth
