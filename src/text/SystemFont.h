// The installed-font back end: the face names a font family of the system. The font finder
// locates the family's file and FreeType draws it, with bold and italic synthesised when the
// family has no such member. A family the system does not have (the Windows faces many games
// name) is replaced by the installed Japanese mincho face when its name says mincho, otherwise
// by the Japanese gothic face, so that text always shows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/FontFinder.h"
#include "text/Font.h"
#include "text/FreeTypeFace.h"

namespace sorbeth {

class CSystemFont : public CFont {
 public:
  explicit CSystemFont(std::shared_ptr<IFontFinder> finder);

  // Fails only when neither the family nor a Japanese replacement is installed; the current
  // face then stays.
  bool Select(const std::string& face, int charset, int size, bool bold, bool italic) override;
  // EUC-JP codes are not drawn here (the fallback faces of the font renderer take them).
  bool GetGlyph(uint16_t code, CGlyphBitmap& out) override;

  // The installed face the last successful Select chose.
  const CInstalledFace& GetInstalledFace() const { return installed_; }

 private:
  // The face name as UTF-8: UTF-8 games give UTF-8, others (and the default face) CP932.
  std::string FamilyName(const std::string& face) const;
  CFreeTypeFace* OpenFace(const CInstalledFace& installed);

  std::shared_ptr<IFontFinder> finder_;
  // Every installed face opened so far, by file and index.
  std::map<std::pair<std::string, int>, std::unique_ptr<CFreeTypeFace>> faces_;
  CFreeTypeFace* current_ = nullptr;
  CInstalledFace installed_;
  bool embolden_ = false;
  bool oblique_ = false;
  int halfSpace_ = 0;
};

// Whether a face name asks for a mincho (serif) face: it contains "明朝" or "mincho".
bool IsMinchoFaceName(const std::string& utf8Name);

}  // namespace sorbeth
