// The faces that draw characters the selected face lacks: the installed Japanese gothic face
// first, then any installed face the font finder offers for the character. Only a character no
// installed face has is left without a glyph. One set serves every message layer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/FontFinder.h"
#include "text/Font.h"
#include "text/FreeTypeFace.h"

namespace sorbeth {

class CFallbackFaces {
 public:
  explicit CFallbackFaces(std::shared_ptr<IFontFinder> finder) : finder_(std::move(finder)) {}

  // Renders `codePoint` in a cell of `size` pixels from the first face that has it; true when
  // none has.
  bool Render(char32_t codePoint, int size, CGlyphBitmap& out);

 private:
  CFreeTypeFace* Open(const CInstalledFace& installed);
  bool TryFace(CFreeTypeFace* face, char32_t codePoint, int size, CGlyphBitmap& out);

  std::shared_ptr<IFontFinder> finder_;
  std::map<std::pair<std::string, int>, std::unique_ptr<CFreeTypeFace>> faces_;
};

}  // namespace sorbeth
