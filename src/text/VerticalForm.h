// How a character stands in a vertical line. A vertical line is the horizontal line turned 90°
// clockwise, which lays every glyph on its side. Japanese vertical writing stands ideographs, kana
// and full-width signs up again, leaves Latin text, dashes, the long vowel mark and brackets
// turned (so that they run along the column), and moves the small comma and full stop from the
// lower left of their cell to the upper right.
#pragma once

namespace sorbeth {

enum class VerticalForm {
  kTurned,       // stays turned with the line
  kUpright,      // turned back upright about the glyph's centre
  kUprightMark,  // upright, moved half a cell right and half a cell up
};

// The form of Unicode character `cp` in a vertical line; the classes follow the vertical
// orientation property of Unicode, reduced to what Japanese text uses.
VerticalForm GetVerticalForm(char32_t cp);

}  // namespace sorbeth
