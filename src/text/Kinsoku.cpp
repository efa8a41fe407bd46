/*
 * Builds the default line-breaking sets from one-byte punctuation and a fixed list of Japanese
 * punctuation. The list is turned into the target encoding's bytes and cut into characters, so
 * each set entry is one encoded character.
 */
#include "text/Kinsoku.h"

#include <algorithm>

#include "base/TextCodec.h"
#include "base/TextEncoding.h"

namespace sorbeth {
namespace {

// 、 。 ， ． ・ ： ； ！ ？ 」 』 ） ｝ 〕 ］ 】
constexpr std::string_view kJapaneseNoLineStart =
    "\u3001\u3002\uFF0C\uFF0E\u30FB\uFF1A\uFF1B\uFF01\uFF1F\u300D\u300F\uFF09\uFF5D\u3015\uFF3D"
    "\u3011";
// 「 『 （ ｛ 〔 ［ 【
constexpr std::string_view kJapaneseNoLineEnd = "\u300C\u300E\uFF08\uFF5B\u3014\uFF3B\u3010";

KinsokuSet MakeSet(std::string_view ascii, std::string_view japaneseUtf8, TextEncoding encoding) {
  KinsokuSet set;
  // Each one-byte character becomes an entry of its own.
  for (char c : ascii) set.insert(std::string(1, c));
  if (encoding == kEucJp) return set;
  // UTF-8 uses the list as written; any other encoding besides EUC-JP gets it converted to CP932
  // bytes.
  const std::string encoded =
      encoding == kUtf8 ? std::string(japaneseUtf8) : ConvertText(japaneseUtf8, "UTF-8", "CP932");
  for (std::string& character : SplitCharacters(encoded, encoding))
    set.insert(std::move(character));
  return set;
}

}  // namespace

KinsokuSet DefaultNoLineStart(TextEncoding encoding) {
  return MakeSet("!?%)]},.:;", kJapaneseNoLineStart, encoding);
}

KinsokuSet DefaultNoLineEnd(TextEncoding encoding) {
  return MakeSet("([{", kJapaneseNoLineEnd, encoding);
}

std::vector<std::string> SplitCharacters(std::string_view text, TextEncoding encoding) {
  std::vector<std::string> characters;
  // Each step takes the encoding's length for the character at pos. substr clamps a length that
  // runs past the end.
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = CharacterLengthAt(encoding, text, pos);
    characters.emplace_back(text.substr(pos, length));
    pos += length;
  }
  return characters;
}

}  // namespace sorbeth
