/*
 * Lists the families of installed fonts that fontconfig says cover Japanese and have outlines. One
 * list call asks for each font's family, format and spacing. The loop keeps only TrueType and CFF
 * fonts, and it merges the styles of a family into one entry, found by name through a map to its
 * position. All fontconfig objects made here are destroyed before the result is returned.
 */
#include "platform/fontconfig/FontFamilies.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <map>

namespace sorbeth {

namespace {

// A font that reports no format string is left out, as is every format other than these two.
bool HasOutlineFormat(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const char* name = reinterpret_cast<const char*>(format);
  return std::strcmp(name, "TrueType") == 0 || std::strcmp(name, "CFF") == 0;
}

// A font that states no spacing counts as proportional.
bool IsFixedPitch(FcPattern* font) {
  int spacing = FC_PROPORTIONAL;
  if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) != FcResultMatch) return false;
  return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
}

}  // namespace

std::vector<CFontFamily> ListJapaneseFontFamilies() {
  std::vector<CFontFamily> families;
  // The process-wide configuration, loaded once and shared with the font lookups.
  if (!FcInit()) return families;
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* japanese = FcLangSetCreate();
  FcLangSetAdd(japanese, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, japanese);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_SPACING, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::map<std::string, size_t> seen;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) continue;
    if (!HasOutlineFormat(font)) continue;
    const std::string name(reinterpret_cast<const char*>(family));
    // The map keeps each name's index in families, so a later style of the same family only
    // updates that entry and never adds a second one.
    auto [it, added] = seen.emplace(name, families.size());
    // A family is fixed pitch when any of its styles is (the regular face decides in practice).
    if (!added) {
      families[it->second].fixedPitch |= IsFixedPitch(font);
      continue;
    }
    families.push_back({name, IsFixedPitch(font)});
  }
  // The list may be null when fontconfig cannot list fonts; the result is then empty.
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcLangSetDestroy(japanese);
  FcPatternDestroy(pattern);
  return families;
}

}  // namespace sorbeth
