/*
 * Renders a character that the selected face lacks. It first tries the Japanese face the finder
 * returns, then the face the finder names for the code point. Faces are cached per path and index,
 * including the ones that failed to open, which are stored as null.
 */
#include "text/FallbackFaces.h"

namespace sorbeth {

CFreeTypeFace* CFallbackFaces::Open(const CInstalledFace& installed) {
  const auto key = std::make_pair(installed.path, installed.index);
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    // A file FreeType cannot open is remembered as such (a null face), not retried.
    it = faces_.emplace(key, CFreeTypeFace::FromPath(installed.path, installed.index)).first;
  }
  return it->second.get();
}

// True when there is no face, the face lacks the glyph, the size cannot be set or rendering fails.
bool CFallbackFaces::TryFace(CFreeTypeFace* face, char32_t codePoint, int size, CGlyphBitmap& out) {
  return !face || !face->HasGlyph(codePoint) || face->SetCellSize(size) ||
         face->Render(codePoint, false, false, out);
}

bool CFallbackFaces::Render(char32_t codePoint, int size, CGlyphBitmap& out) {
  if (!finder_ || codePoint == 0) return true;
  CInstalledFace installed;
  // A found Japanese face that draws the glyph ends the search; any failure falls through to the
  // per-character lookup.
  if (!finder_->FindJapanese(false, false, false, installed) &&
      !TryFace(Open(installed), codePoint, size, out)) {
    return false;
  }
  return finder_->FindForCharacter(codePoint, installed) ||
         TryFace(Open(installed), codePoint, size, out);
}

}  // namespace sorbeth
