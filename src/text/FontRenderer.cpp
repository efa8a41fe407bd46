/*
 * Holds one message layer's font selection and turns character codes into glyph images. SelectFont
 * records face, size and style and makes the first accepting back end current. RenderGlyph then
 * looks the glyph up in the process-wide cache; only on a miss does it fetch the bitmap (current
 * back end, then fallback faces), allocate atlas space and compose the image. SetEncoding must
 * reach every back end, since each converts codes itself.
 */
#include "text/FontRenderer.h"

#include "text/CharCode.h"
#include "text/GlyphCache.h"

namespace sorbeth {

CFontRenderer::CFontRenderer(std::vector<std::shared_ptr<CFont>> backEnds,
                             std::shared_ptr<ISurfaceFactory> surfaces,
                             std::shared_ptr<CFallbackFaces> fallback)
    : backEnds_(std::move(backEnds)),
      surfaces_(std::move(surfaces)),
      fallback_(std::move(fallback)) {
  // A null factory is replaced by the default one, so surfaces_ is non-null from here on.
  if (!surfaces_) surfaces_ = std::make_shared<CSurfaceFactory>();
  // Pushes the initial encoding to every back end.
  SetEncoding(encoding_);
}

void CFontRenderer::SetEncoding(int encoding) {
  encoding_ = encoding;
  for (const auto& backEnd : backEnds_) backEnd->SetEncoding(static_cast<TextEncoding>(encoding));
}

int CFontRenderer::GetCharCode(std::string_view character) const {
  // Codes are decoded only for these three encodings; any other gives 0, which RenderGlyph treats
  // as nothing to draw.
  if (encoding_ != kShiftJis && encoding_ != kEucJp && encoding_ != kUtf8) return 0;
  return sorbeth::GetCharCode(character, static_cast<TextEncoding>(encoding_));
}

bool CFontRenderer::SelectFont(const std::string& face, int charset, int size, bool bold,
                               bool italic, bool underline, bool strikeout) {
  // The requested selection is stored before the back ends are tried, so it stays even when all of
  // them refuse. Underline and strikeout are kept here only and are not passed on.
  face_ = face;
  size_ = static_cast<uint8_t>(size);
  SetBit(kBold, bold);
  SetBit(kItalic, italic);
  SetBit(kUnderline, underline);
  SetBit(kStrikeout, strikeout);
  for (const auto& backEnd : backEnds_) {
    if (!backEnd->Select(face, charset, size_, bold, italic)) {
      current_ = backEnd;
      return false;
    }
  }
  return true;
}

bool CFontRenderer::GetGlyph(uint16_t code, CGlyphBitmap& glyph) {
  // current_ is non-null here because RenderGlyph checks it before calling.
  if (!current_->GetGlyph(code, glyph)) return false;
  if (!fallback_) return true;
  const char32_t codePoint = CharCodeToUnicode(code, static_cast<TextEncoding>(encoding_));
  return fallback_->Render(codePoint, current_->GetSize(), glyph);
}

CClippedSurface CFontRenderer::RenderGlyph(uint16_t code, uint32_t color, uint32_t shadowColor,
                                           uint32_t outlineColor) {
  if (!current_ || code == 0) return {};
  CGlyphCache& cache = CGlyphCache::Instance();
  // The alpha bytes of the colours are masked off, so colours that differ only there share one
  // image. The packed word holds the code in bits 0-15, size in 16-23 and style in 24-31; size 24,
  // style 0x04 and code 0x82A0 give 0x041882A0.
  const CGlyphKey key{face_,
                      color & 0xFFFFFF,
                      shadowColor & 0xFFFFFF,
                      outlineColor & 0xFFFFFF,
                      uint32_t{size_} << 16 | uint32_t{style_} << 24 | code,
                      encoding_};
  if (const CClippedSurface* cached = cache.Find(key)) return *cached;
  // There is one atlas per band of eight sizes: sizes 24 to 31 share atlas 3.
  CGlyphAtlas& atlas = cache.Atlas(size_ / 8);
  CGlyphBitmap glyph;
  // A failure is not cached: the character is tried again next time.
  if (GetGlyph(code, glyph)) return {};

  CGlyphStyle style;
  style.shadow = IsShadow();
  style.outline = IsOutline();
  style.underline = IsUnderline();
  style.strikeout = IsStrikeout();
  style.color = key.color;
  style.shadowColor = key.shadowColor;
  style.outlineColor = key.outlineColor;
  style.underlineRow = current_->GetUnderlineRow();
  style.underlineThickness = current_->GetUnderlineThickness();
  style.strikeoutRow = current_->GetStrikeoutRow();
  style.strikeoutThickness = current_->GetStrikeoutThickness();
  const int width = glyph.advance + style.Extra();
  const int height = glyph.cellHeight + style.Extra();
  CClippedSurface area = atlas.Allocate(width, height, *surfaces_);
  // A failed allocation returns before Store, so it is not cached either.
  if (area.IsEmpty()) return {};
  const TextEncoding encoding = static_cast<TextEncoding>(encoding_);
  // A space draws nothing unless a bar runs through it.
  if (!IsSpaceCode(code, encoding) || style.underline || style.strikeout) {
    ISurface& page = *area.page;
    page.Lock();
    // The destination is the allocated rectangle's top-left pixel at four bytes per pixel, with
    // the page pitch stepping to the following rows.
    composer_.Compose(glyph, style, page.GetLine(area.rect.GetY()) + area.rect.GetX() * 4,
                      page.GetPitch(), width, height);
    page.Unlock();
  }
  // A blank space is stored too, so later lookups skip allocation for it.
  cache.Store(key, area);
  return area;
}

}  // namespace sorbeth
