// The font of one message layer: a priority list of back ends (a font file, a pre-rendered
// ".rft" family, an installed font), the current selection, and the glyph images the text layout
// asks for one character at a time. Images come from the process-wide glyph cache; a character
// the selected back end cannot draw is drawn from the fallback faces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Surface.h"
#include "text/FallbackFaces.h"
#include "text/Font.h"
#include "text/GlyphAtlas.h"
#include "text/GlyphComposer.h"

namespace sorbeth {

class CFontRenderer {
 public:
  using CClippedSurface = sorbeth::CClippedSurface;
  using CAtlas = CGlyphAtlas;

  // The character set the text layout always asks for.
  static constexpr int kShiftJisCharset = 128;
  // Style bits of the selection.
  enum StyleBits : uint8_t {
    kBold = 0x01,
    kItalic = 0x02,
    kUnderline = 0x04,
    kStrikeout = 0x08,
    kShadow = 0x10,
    kOutline = 0x20,
  };

  // `backEnds` in the order they are tried; texture pages are made by `surfaces`; `fallback` may
  // be null (then a character the back end lacks has no image).
  CFontRenderer(std::vector<std::shared_ptr<CFont>> backEnds,
                std::shared_ptr<ISurfaceFactory> surfaces,
                std::shared_ptr<CFallbackFaces> fallback = nullptr);

  void SetEncoding(int encoding);
  int GetEncoding() const { return encoding_; }
  // The code of the encoded character at the start of `character`.
  int GetCharCode(std::string_view character) const;

  // Stores the selection, then lets the back ends try it in order; the first that succeeds
  // becomes current. True when none succeeds: the previous back end stays current.
  bool SelectFont(const std::string& face, int charset, int size, bool bold, bool italic,
                  bool underline, bool strikeout);
  void SetShadow(bool on) { SetBit(kShadow, on); }
  void SetOutline(bool on) { SetBit(kOutline, on); }

  const std::string& GetFace() const { return face_; }
  uint8_t GetSize() const { return size_; }
  uint8_t GetStyle() const { return style_; }
  bool IsBold() const { return style_ & kBold; }
  bool IsItalic() const { return style_ & kItalic; }
  bool IsUnderline() const { return style_ & kUnderline; }
  bool IsStrikeout() const { return style_ & kStrikeout; }
  bool IsShadow() const { return style_ & kShadow; }
  bool IsOutline() const { return style_ & kOutline; }
  // The back end that draws now; null until a selection succeeded.
  const std::shared_ptr<CFont>& GetCurrent() const { return current_; }

  // The image of `code` in the given colours (0xRRGGBB) with the current style; empty when
  // there is no back end, for code 0, and when no face can draw the character.
  CClippedSurface RenderGlyph(uint16_t code, uint32_t color, uint32_t shadowColor,
                              uint32_t outlineColor);

 private:
  void SetBit(uint8_t bit, bool on) { style_ = on ? (style_ | bit) : (style_ & ~bit); }
  // The glyph from the current back end, else from the fallback faces; true when neither has it.
  bool GetGlyph(uint16_t code, CGlyphBitmap& glyph);

  std::vector<std::shared_ptr<CFont>> backEnds_;
  std::shared_ptr<ISurfaceFactory> surfaces_;
  std::shared_ptr<CFallbackFaces> fallback_;
  std::shared_ptr<CFont> current_;
  int encoding_ = kShiftJis;
  std::string face_;
  uint8_t size_ = 0;
  uint8_t style_ = 0;
  CGlyphComposer composer_;
};

}  // namespace sorbeth
