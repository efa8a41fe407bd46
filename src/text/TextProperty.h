// The text style of a message layer: where the text area lies, how the whole text and each
// character are transformed, which faces and sizes are used, colours, alignment and style words.
// The text layout reads it as CTextRenderer::CProperty; CFontProperty adds its text and record
// forms.
#pragma once

#include <cstdint>
#include <string>

namespace sorbeth {

// The style bits of CTextProperty::style, as the scenario's style words set them.
enum TextStyle : int {
  kStyleSingle = 0x01,  // recorded and reported only
  kStyleShadow = 0x02,
  kStyleOutline = 0x04,
  kStyleBold = 0x08,
  kStyleItalic = 0x10,
  kStyleUnderline = 0x20,
  kStyleStrikeout = 0x40,
};

enum TextAlign : int {
  kAlignLeft = 0,
  kAlignCenter = 1,
  kAlignRight = 2,
  kAlignEqualize = 3,
};

// "ＭＳ ゴシック" in CP932: the face every text starts with. Where the system lacks it, the
// system font back end takes an installed Japanese gothic face instead.
inline const std::string& DefaultTextFace() {
  static const std::string face = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
  return face;
}

// Sizes the layout adds up stay within a million pixels either way, so that no spacing or
// kerning a scenario gives can overflow the sums of a page.
inline int ClampTextPixels(int64_t pixels) {
  constexpr int64_t kLimit = 1 << 20;
  return static_cast<int>(pixels < -kLimit ? -kLimit : pixels > kLimit ? kLimit : pixels);
}

struct CTextProperty {
  int left = 0;
  int top = 0;
  int width = 640;   // line length limit
  int height = 480;  // page limit
  // Pivot of the whole-text transform, relative to (left, top).
  int entireanchorx = 0;
  int entireanchory = 0;
  bool anchorcenter = true;  // the layout recomputes the pivot from the laid-out text
  int entirealpha = 255;
  int entirexscale = 0x10000;  // 16.16
  int entireyscale = 0x10000;
  int entirerotate = 0;
  int layermode = 0;
  bool visible = true;  // stored and reported; the layout does not apply it
  int alpha = 255;
  int xscale = 0x10000;
  int yscale = 0x10000;
  int rotate = 0;
  std::string face = DefaultTextFace();
  std::string rubyface = DefaultTextFace();
  uint8_t size = 24;
  uint8_t rubysize = 8;
  int spacetop = 0;
  int spacemiddle = 0;
  int spacebottom = 0;
  int kerning = 0;
  int rubykerning = 0;
  uint32_t color = 0xFFFFFF;
  uint32_t shadowcolor = 0;
  uint32_t outlinecolor = 0;
  int align = kAlignLeft;
  int style = 0;
  bool vertical = false;
  bool hung = true;  // hanging punctuation allowed

  // Height of a block (and of an empty line): both rows, their spaces, and the room shadow and
  // outline take.
  int LinePitch() const {
    return ClampTextPixels(int64_t{spacetop} + rubysize + spacemiddle + size + spacebottom +
                           ((style & kStyleShadow) ? 2 : 0) + ((style & kStyleOutline) ? 4 : 0));
  }

  bool operator==(const CTextProperty&) const = default;
};

}  // namespace sorbeth
