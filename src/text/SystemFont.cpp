/*
 * Draws text with installed fonts. Select asks the finder for the family or a Japanese
 * replacement, opens that face through a cache of FreeType faces keyed by file and index, and sets
 * its cell size and bar metrics. GetGlyph converts each game code to Unicode and renders it,
 * adding the bold and italic the face itself lacks.
 */
#include "text/SystemFont.h"

#include <algorithm>
#include <cctype>

#include "base/TextCodec.h"
#include "text/CharCode.h"

namespace sorbeth {

bool IsMinchoFaceName(const std::string& utf8Name) {
  std::string lower = utf8Name;
  // Only the Latin spelling is compared without case; the kanji name is looked for in the text as
  // given.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return utf8Name.find("\u660E\u671D") != std::string::npos ||
         lower.find("mincho") != std::string::npos;
}

CSystemFont::CSystemFont(std::shared_ptr<IFontFinder> finder) : finder_(std::move(finder)) {}

std::string CSystemFont::FamilyName(const std::string& face) const {
  std::string utf8;
  // A UTF-8 game's name passes through when it is valid UTF-8; anything else is read as CP932, and
  // a name that fits neither is returned unchanged.
  if (encoding_ == kUtf8 && !ConvertTextStrict(face, "UTF-8", "UTF-8", utf8)) return face;
  if (!ConvertTextStrict(face, "CP932", "UTF-8", utf8)) return utf8;
  return face;
}

CFreeTypeFace* CSystemFont::OpenFace(const CInstalledFace& installed) {
  const auto key = std::make_pair(installed.path, installed.index);
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    std::unique_ptr<CFreeTypeFace> face = CFreeTypeFace::FromPath(installed.path, installed.index);
    // A file that fails to open is not cached, so a later Select tries it again.
    if (!face) return nullptr;
    it = faces_.emplace(key, std::move(face)).first;
  }
  return it->second.get();
}

bool CSystemFont::Select(const std::string& face, int, int size, bool bold, bool italic) {
  if (!finder_) return true;
  const std::string family = FamilyName(face);
  CInstalledFace installed;
  if (finder_->FindFamily(family, bold, italic, installed) &&
      finder_->FindJapanese(IsMinchoFaceName(family), bold, italic, installed)) {
    return true;
  }
  CFreeTypeFace* opened = OpenFace(installed);
  if (!opened || opened->SetCellSize(size)) return true;
  current_ = opened;
  installed_ = installed;
  size_ = static_cast<uint8_t>(size);
  // The face's own flags decide: fontconfig may describe a regular face it would embolden.
  embolden_ = bold && !opened->IsBold();
  oblique_ = italic && !opened->IsItalic();
  const CFreeTypeFace::CMetrics m = opened->GetMetrics();
  SetBars(m.strikeoutThickness, m.strikeoutRow, m.underlineThickness, m.underlineRow);
  halfSpace_ = m.averageWidth;
  return false;
}

bool CSystemFont::GetGlyph(uint16_t code, CGlyphBitmap& out) {
  if (!current_ || encoding_ == kEucJp) return true;
  const char32_t codePoint = CharCodeToUnicode(code, encoding_);
  if (codePoint == 0 || current_->Render(codePoint, embolden_, oblique_, out)) return true;
  if (out.width == 0 || out.rows == 0) {
    // Spaces take the widths of the face's half-width and full-width space.
    if (code == 32) out.advance = halfSpace_;
    // With an average width of 12, a space advances 12 and a full-width space 24.
    if (IsFullWidthSpaceCode(code, encoding_)) out.advance = 2 * halfSpace_;
  }
  return out.advance < 1 || out.cellHeight < 1;
}

}  // namespace sorbeth
