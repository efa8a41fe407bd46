// The fonts installed on this machine, found by family or by a character they draw. The system
// font back end and the fallback faces of the text renderer use it; the fontconfig back end
// (fontconfig/) implements it. Family names and characters are Unicode (names in UTF-8).
#pragma once

#include <string>

namespace sorbeth {

// An installed face: its file and the face's index inside it.
struct CInstalledFace {
  std::string path;
  int index = 0;
  std::string family;   // the face's first family name
  bool bold = false;    // the face itself is bold (no synthesis needed)
  bool italic = false;  // the face itself is italic or oblique
};

class IFontFinder {
 public:
  virtual ~IFontFinder() = default;
  // The installed face of exactly the family `family` (case and blanks do not matter), the bold
  // or italic member when there is one. True when the family is not installed: no substitute
  // is offered here.
  virtual bool FindFamily(const std::string& family, bool bold, bool italic,
                          CInstalledFace& out) = 0;
  // The installed Japanese face of the gothic (sans-serif) or the mincho (serif) kind. True when
  // no installed face covers Japanese.
  virtual bool FindJapanese(bool mincho, bool bold, bool italic, CInstalledFace& out) = 0;
  // A face that has a glyph for `codePoint`; true when no installed face has.
  virtual bool FindForCharacter(char32_t codePoint, CInstalledFace& out) = 0;
};

}  // namespace sorbeth
