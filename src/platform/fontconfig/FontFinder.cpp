/*
 * Finds font files through a fontconfig configuration that CFontconfigFinder loads in its
 * constructor and destroys in its destructor. There are three lookups: by family and style, a
 * generic Japanese serif or sans-serif face, and a face holding a given code point. Each lookup
 * caches its answer in its own map, misses included, so a repeated request never queries
 * fontconfig again. The first two lookups go through Match, which takes the single best match and
 * rejects substitutes. The third sorts candidates and keeps the first whose character set has the
 * code point. All three answer through Answer: true when nothing was found, otherwise the face is
 * copied to out.
 */
#include "platform/fontconfig/FontFinder.h"

#include <fontconfig/fontconfig.h>

namespace sorbeth {
namespace {

const FcChar8* Text(const char* text) {
  return reinterpret_cast<const FcChar8*>(text);
}

FcConfig* Config(void* config) {
  return static_cast<FcConfig*>(config);
}

// The file, index, family and style of a matched or sorted font pattern.
std::optional<CInstalledFace> Describe(FcPattern* font) {
  FcChar8* file = nullptr;
  // Without a file path the pattern names no usable face, so nothing is returned.
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  CInstalledFace face;
  face.path = reinterpret_cast<const char*>(file);
  int index = 0;
  // The index picks a face inside a collection file; when none is stated, the face keeps its
  // default.
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family) {
    face.family = reinterpret_cast<const char*>(family);
  }
  // A match that fontconfig would embolden is not bold itself.
  int weight = FC_WEIGHT_REGULAR;
  // The result is ignored on purpose: embolden stays FcFalse when the pattern does not set it.
  FcBool embolden = FcFalse;
  FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
  // For example, a match at FC_WEIGHT_BOLD with embolden set gives bold false, because the file
  // holds a lighter face that fontconfig would thicken.
  if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) == FcResultMatch) {
    face.bold = weight >= FC_WEIGHT_BOLD && !embolden;
  }
  int slant = FC_SLANT_ROMAN;
  if (FcPatternGetInteger(font, FC_SLANT, 0, &slant) == FcResultMatch) {
    face.italic = slant != FC_SLANT_ROMAN;
  }
  return face;
}

// A family name as fontconfig compares them: ASCII letters in lower case, blanks dropped.
std::string Folded(const char* name) {
  // For example, "Noto Sans" folds to "notosans". Only ASCII spaces are dropped, and bytes outside
  // A to Z pass through unchanged.
  std::string folded;
  for (; *name; ++name) {
    const char c = *name;
    if (c == ' ') continue;
    folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return folded;
}

bool HasFamily(FcPattern* font, const std::string& family) {
  const std::string wanted = Folded(family.c_str());
  FcChar8* name = nullptr;
  // Every family name of the font is compared, not only the first, so a match under any of its
  // names counts.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (name && Folded(reinterpret_cast<const char*>(name)) == wanted) return true;
  }
  return false;
}

bool CoversJapanese(FcPattern* font) {
  FcLangSet* languages = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch || !languages) {
    return false;
  }
  // Any answer other than a different language counts, so "ja" listed with a territory is accepted
  // too.
  return FcLangSetHasLang(languages, Text("ja")) != FcLangDifferentLang;
}

// A pattern asking for Japanese text, so that an unknown family is not answered with a face
// that has no Japanese at all.
FcPattern* JapanesePattern(const std::string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  // An empty family adds no family at all, which leaves the choice to language and style;
  // FindForCharacter relies on this.
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, Text(family.c_str()));
  FcPatternAddString(pattern, FC_LANG, Text("ja"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  return pattern;
}

}  // namespace

CFontconfigFinder::CFontconfigFinder() : config_(FcInitLoadConfigAndFonts()) {}

CFontconfigFinder::~CFontconfigFinder() {
  if (config_) FcConfigDestroy(Config(config_));
}

bool CFontconfigFinder::Answer(const std::optional<CInstalledFace>& found, CInstalledFace& out) {
  if (!found) return true;
  out = *found;
  return false;
}

std::optional<CInstalledFace> CFontconfigFinder::Match(const std::string& family, bool bold,
                                                       bool italic, bool exactFamily) {
  if (!config_) return std::nullopt;
  FcPattern* pattern = JapanesePattern(family, bold, italic);
  // Both the configuration's substitutions and the defaults have to be applied before matching.
  FcConfigSubstitute(Config(config_), pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(Config(config_), pattern, &result);
  FcPatternDestroy(pattern);
  if (!font) return std::nullopt;
  std::optional<CInstalledFace> face;
  // Fontconfig always answers with something; a substitute is told apart by its family names.
  const bool fits = exactFamily ? HasFamily(font, family) : CoversJapanese(font);
  if (fits) face = Describe(font);
  FcPatternDestroy(font);
  return face;
}

bool CFontconfigFinder::FindFamily(const std::string& family, bool bold, bool italic,
                                   CInstalledFace& out) {
  // An empty family is refused at once, with no query and no cache entry.
  if (family.empty()) return true;
  const StyleKey key{family, bold, italic};
  auto it = families_.find(key);
  // A miss is stored too, so a missing family is asked of fontconfig only once per style.
  if (it == families_.end()) it = families_.emplace(key, Match(family, bold, italic, true)).first;
  return Answer(it->second, out);
}

bool CFontconfigFinder::FindJapanese(bool mincho, bool bold, bool italic, CInstalledFace& out) {
  // A mincho request uses fontconfig's generic "serif" name; any other uses "sans-serif".
  const StyleKey key{mincho ? "serif" : "sans-serif", bold, italic};
  auto it = japanese_.find(key);
  if (it == japanese_.end()) {
    it = japanese_.emplace(key, Match(std::get<0>(key), bold, italic, false)).first;
  }
  return Answer(it->second, out);
}

bool CFontconfigFinder::FindForCharacter(char32_t codePoint, CInstalledFace& out) {
  auto it = characters_.find(codePoint);
  if (it != characters_.end()) return Answer(it->second, out);
  std::optional<CInstalledFace> found;
  if (config_) {
    FcPattern* pattern = JapanesePattern("", false, false);
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, codePoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcConfigSubstitute(Config(config_), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // With trimming off, the sort returns every font in order of preference, so the loop stops at
    // the best one that really holds the code point.
    FcFontSet* fonts = FcFontSort(Config(config_), pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
      FcCharSet* charset = nullptr;
      if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
          charset && FcCharSetHasChar(charset, codePoint)) {
        found = Describe(fonts->fonts[i]);
      }
    }
    if (fonts) FcFontSetDestroy(fonts);
  }
  // Not finding the code point is cached as well.
  characters_.emplace(codePoint, found);
  return Answer(found, out);
}

}  // namespace sorbeth
