#include "text/VerticalForm.h"

#include <algorithm>
#include <iterator>

namespace sorbeth {
namespace {

struct CRange {
  char32_t first;
  char32_t last;
};

// Upright in vertical writing: Hangul, the Latin-1 and general signs that Japanese fonts draw
// full-width, enclosed numbers, shapes and symbols, the CJK blocks, kana, full-width forms.
constexpr CRange kUpright[] = {
    {0x00A7, 0x00A7}, {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x00B1, 0x00B1}, {0x00BC, 0x00BE},
    {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x1100, 0x11FF}, {0x2016, 0x2016}, {0x2020, 0x2021},
    {0x2030, 0x2031}, {0x203B, 0x203C}, {0x2100, 0x214F}, {0x2160, 0x218F}, {0x2460, 0x24FF},
    {0x25A0, 0x27BF}, {0x2E80, 0xA4CF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F},
    {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6},
};

// Inside the upright blocks, the characters that run along the column and so stay turned:
// brackets, the wave dash, the long vowel mark, full-width dashes, tildes and comparison signs.
constexpr char32_t kTurnedInUpright[] = {
    0x3008, 0x3009, 0x300A, 0x300B, 0x300C, 0x300D, 0x300E, 0x300F, 0x3010, 0x3011,
    0x3014, 0x3015, 0x3016, 0x3017, 0x3018, 0x3019, 0x301A, 0x301B, 0x301C, 0x3030,
    0x30A0, 0x30FC, 0xFE59, 0xFE5A, 0xFF08, 0xFF09, 0xFF0D, 0xFF1C, 0xFF1D, 0xFF1E,
    0xFF3B, 0xFF3D, 0xFF3F, 0xFF5B, 0xFF5C, 0xFF5D, 0xFF5E, 0xFF5F, 0xFF60,
};

// The comma and full stop, ideographic and full-width.
constexpr char32_t kMarks[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E};

bool IsUpright(char32_t cp) {
  return std::any_of(std::begin(kUpright), std::end(kUpright),
                     [cp](const CRange& r) { return r.first <= cp && cp <= r.last; });
}

bool Contains(const char32_t* first, const char32_t* last, char32_t cp) {
  return std::find(first, last, cp) != last;
}

}  // namespace

VerticalForm GetVerticalForm(char32_t cp) {
  if (Contains(std::begin(kMarks), std::end(kMarks), cp)) return VerticalForm::kUprightMark;
  if (!IsUpright(cp)) return VerticalForm::kTurned;
  if (Contains(std::begin(kTurnedInUpright), std::end(kTurnedInUpright), cp)) {
    return VerticalForm::kTurned;
  }
  return VerticalForm::kUpright;
}

}  // namespace sorbeth
