// Fonts and text renderers for the text tests: a font back end with fixed metrics, so that line
// breaking can be checked in exact pixels, and the pieces to read a laid-out page back.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/Layer.h"
#include "text/FontRenderer.h"
#include "text/GlyphCache.h"
#include "text/Kinsoku.h"
#include "text/TextRenderer.h"

namespace sorbeth::test {

// Every glyph is a block of coverage 255 inside its cell: one-byte codes advance 10 pixels,
// double-byte codes 20; the cell is as high as the size. Codes in `missing` cannot be drawn;
// the face "none" cannot be selected.
class CBoxFont : public CFont {
 public:
  bool Select(const std::string& face, int, int size, bool, bool) override {
    if (face == "none") return true;
    size_ = static_cast<uint8_t>(size);
    selected.push_back(face + "@" + std::to_string(size));
    SetBars(1, size / 2, 2, size - 3);
    return false;
  }
  bool GetGlyph(uint16_t code, CGlyphBitmap& out) override {
    if (missing.count(code)) return true;
    const int advance = code < 256 ? 10 : 20;
    bits.assign(static_cast<size_t>(advance) * size_, 255);
    out = CGlyphBitmap();
    out.bits = bits.data();
    out.advance = advance;
    out.cellHeight = size_;
    out.width = advance - 2;
    out.rows = size_ - 2;
    out.left = 1;
    out.top = 1;
    out.pitch = advance;
    return false;
  }
  std::set<uint16_t> missing;
  std::vector<std::string> selected;
  std::vector<uint8_t> bits;
};

// Layers for characters; they draw nowhere (tests that draw bring a renderer).
inline std::shared_ptr<ILayerFactory> NullLayerFactory() {
  return std::make_shared<CLayerFactory>(nullptr, nullptr);
}

// A UTF-8 text renderer over the box font, with a clean glyph cache.
struct CBoxText {
  CBoxText() {
    CGlyphCache::Instance().Clear();
    font = std::make_shared<CBoxFont>();
    fontRenderer = std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>>{font},
                                                   std::make_shared<CSurfaceFactory>());
    text = std::make_shared<CTextRenderer>(fontRenderer, NullLayerFactory());
    text->SetEncoding(kUtf8);
    CTextProperty p;
    p.face = "box";
    p.rubyface = "box";
    p.size = 20;  // lines of 28 pixels with the ruby row
    text->SetProperty(p);
  }
  // The characters printed so far, by ordinal, to read lines back.
  int Print(const std::string& s, size_t* failedAt = nullptr) {
    for (const std::string& c : SplitCharacters(s, kUtf8))
      if (c != "\n") characters.push_back(c);  // a new line makes no character
    return text->Print(s, failedAt);
  }
  // Each line's characters, ruby in brackets after its base.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& line : text->GetLines()) {
      std::string row;
      for (const auto& block : line->GetBlocks()) {
        for (const auto& c : block->GetBase()) row += Character(c->GetOrdinal());
        if (!block->GetRuby().empty()) {
          row += "(";
          for (const auto& c : block->GetRuby()) row += Character(c->GetOrdinal());
          row += ")";
        }
      }
      out.push_back(row);
    }
    return out;
  }
  std::string Character(int ordinal) const {
    return ordinal < static_cast<int>(characters.size()) ? characters[ordinal] : "?";
  }

  std::shared_ptr<CBoxFont> font;
  std::shared_ptr<CFontRenderer> fontRenderer;
  std::shared_ptr<CTextRenderer> text;
  std::vector<std::string> characters;
};

}  // namespace sorbeth::test
