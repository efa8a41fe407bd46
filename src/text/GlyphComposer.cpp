/*
 * Builds a glyph cell in layers, each drawn over the one before: a shadow offset down and right,
 * an outline ring made by spreading coverage into a mask, the text, then the bars. Shadow and
 * outline are written premultiplied. The text step blends over them and divides by the resulting
 * alpha, so the cell ends up in straight colour. Without shadow or outline, the text is written
 * directly with its coverage as alpha.
 */
#include "text/GlyphComposer.h"

#include <algorithm>
#include <cstring>

namespace sorbeth {
namespace {

struct CColor {
  int b, g, r;
};

// Splits 0xRRGGBB into channels; bits above 23 are ignored.
CColor Channels(uint32_t rgb) {
  return {static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
          static_cast<int>((rgb >> 16) & 0xFF)};
}

void Put(uint8_t* p, CColor c, int alpha) {
  p[0] = static_cast<uint8_t>(c.b);
  p[1] = static_cast<uint8_t>(c.g);
  p[2] = static_cast<uint8_t>(c.r);
  p[3] = static_cast<uint8_t>(alpha);
}

// The rows of the bars the style draws, each as [first, first + thickness).
struct CBars {
  int row[2];
  int thickness[2];
  int count = 0;
};

// Underline comes first, then strikeout. Two slots suffice because each style flag adds at most
// one bar.
CBars BarsOf(const CGlyphStyle& style) {
  CBars bars{};
  if (style.underline) {
    bars.row[bars.count] = style.underlineRow;
    bars.thickness[bars.count++] = style.underlineThickness;
  }
  if (style.strikeout) {
    bars.row[bars.count] = style.strikeoutRow;
    bars.thickness[bars.count++] = style.strikeoutThickness;
  }
  return bars;
}

// Calls `row(y)` for every bar row moved down by `shift`, clipped to the cell.
template <class F>
void ForBarRows(const CBars& bars, int shift, int height, F row) {
  for (int i = 0; i < bars.count; ++i) {
    for (int t = 0; t < bars.thickness[i]; ++t) {
      const int y = bars.row[i] + t + shift;
      if (y >= 0 && y < height) row(y);
    }
  }
}

}  // namespace

void CGlyphComposer::Compose(const CGlyphBitmap& glyph, const CGlyphStyle& style, uint8_t* cell,
                             int pitch, int width, int height) {
  const CBars bars = BarsOf(style);
  // A 4-byte bitmap is read as B, G, R, A with alpha as the coverage. Any other bitmap is read as
  // one coverage byte per pixel.
  const bool colorGlyph = glyph.bytesPerPixel == 4;
  auto coverage = [&](int x, int y) -> int {
    const uint8_t* p = glyph.bits + static_cast<size_t>(y) * glyph.pitch;
    return colorGlyph ? p[x * 4 + 3] : p[x];
  };
  auto textColor = [&](int x, int y, CColor fallback) -> CColor {
    if (!colorGlyph) return fallback;
    const uint8_t* p = glyph.bits + static_cast<size_t>(y) * glyph.pitch + x * 4;
    return {p[0], p[1], p[2]};
  };
  // Glyph pixel (x, y) at cell position (L + dx + x, T + dy + y); the cell always holds it.
  auto pixel = [&](int x, int y, int dx, int dy) {
    return cell + static_cast<size_t>(glyph.top + dy + y) * pitch + (glyph.left + dx + x) * 4;
  };
  // hasBits guards only the glyph loops, so bars are still drawn for a glyph with no image, such
  // as a space.
  const bool hasBits = glyph.bits && glyph.width > 0 && glyph.rows > 0;

  if (style.shadow) {
    // With an outline, the text sits at offset 1 and the ring reaches offset 2. The shadow
    // therefore moves to 3, just past the ring; without an outline it is at 1.
    const int d = style.outline ? 3 : 1;
    const CColor shadow = Channels(style.shadowColor);
    for (int y = 0; hasBits && y < glyph.rows; ++y) {
      for (int x = 0; x < glyph.width; ++x) {
        const int g = coverage(x, y);
        // The shadow colour is premultiplied by coverage: g 128 turns a channel of 200 into 100,
        // with alpha 128.
        Put(pixel(x, y, d, d), {shadow.b * g / 256, shadow.g * g / 256, shadow.r * g / 256}, g);
      }
    }
    ForBarRows(bars, d, height, [&](int y) {
      for (int x = 0; x < width; ++x)
        Put(cell + static_cast<size_t>(y) * pitch + x * 4, shadow, 255);
    });
  }

  if (style.outline) {
    // assign resizes and zeroes the mask for this cell while reusing its capacity.
    mask_.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; hasBits && y < glyph.rows; ++y) {
      for (int x = 0; x < glyph.width; ++x) {
        const int g = coverage(x, y);
        if (g == 0) continue;
        // Each covered pixel pushes its coverage into the eight neighbours of its place at offset
        // 1, keeping the maximum. Together these form a one-pixel ring around the text.
        for (int dy = 0; dy < 3; ++dy) {
          for (int dx = 0; dx < 3; ++dx) {
            if (dx == 1 && dy == 1) continue;
            uint8_t& m =
                mask_[static_cast<size_t>(glyph.top + y + dy) * width + glyph.left + x + dx];
            m = static_cast<uint8_t>(std::max<int>(m, g));
          }
        }
      }
    }
    // Each bar is ringed by a line above and below it.
    for (int shift : {0, 2}) {
      // Text bars sit at shift 1, so shifts 0 and 2 fill the mask rows just above and below each
      // bar.
      ForBarRows(bars, shift, height, [&](int y) {
        std::fill_n(mask_.begin() + static_cast<size_t>(y) * width, width, uint8_t{255});
      });
    }
    const CColor outline = Channels(style.outlineColor);
    // With a shadow, the outline is laid over it in premultiplied form: k 255 replaces the shadow
    // pixel, while k 0 leaves its channels and alpha nearly unchanged.
    for (int y = 0; y < height; ++y) {
      uint8_t* p = cell + static_cast<size_t>(y) * pitch;
      const uint8_t* m = mask_.data() + static_cast<size_t>(y) * width;
      for (int x = 0; x < width; ++x, p += 4) {
        const int k = m[x];
        if (style.shadow) {
          Put(p,
              {outline.b * k / 256 + p[0] * (255 - k) / 256,
               outline.g * k / 256 + p[1] * (255 - k) / 256,
               outline.r * k / 256 + p[2] * (255 - k) / 256},
              k + (255 - k) * p[3] / 256);
        } else {
          Put(p, {outline.b * k / 256, outline.g * k / 256, outline.r * k / 256}, k);
        }
      }
    }
  }

  // The text's offset inside the cell, one pixel in from the outline ring.
  const int o = style.outline ? 1 : 0;
  const CColor text = Channels(style.color);
  if (style.shadow || style.outline) {
    // The shadow and outline layers count as premultiplied; the text goes over them and the
    // result is turned back into straight colour.
    for (int y = 0; hasBits && y < glyph.rows; ++y) {
      for (int x = 0; x < glyph.width; ++x) {
        const int g = coverage(x, y);
        uint8_t* p = pixel(x, y, o, o);
        // Alpha of the text over whatever layer lies below it.
        const int alpha = g + (255 - g) * p[3] / 256;
        if (alpha == 0) continue;
        const CColor t = textColor(x, y, text);
        // The alpha reaches 255 only when g is 255, where the text covers the pixel fully.
        if (alpha == 255) {
          Put(p, t, 255);
          continue;
        }
        auto over = [&](int tc, int c) {
          // Example: white text with g 128 over an empty pixel gives alpha 128, and over(255, 0) =
          // 127 * 255 / 128 = 253. The straight colour comes back near full white rather than
          // half.
          return std::min(255, (tc * g / 256 + c * (255 - g) / 256) * 255 / alpha);
        };
        Put(p, {over(t.b, p[0]), over(t.g, p[1]), over(t.r, p[2])}, alpha);
      }
    }
  } else if (!colorGlyph) {
    // The common case, row by row: the text colour with the coverage as alpha.
    const uint32_t rgb = style.color & 0xFFFFFF;
    for (int y = 0; hasBits && y < glyph.rows; ++y) {
      const uint8_t* src = glyph.bits + static_cast<size_t>(y) * glyph.pitch;
      uint8_t* p = pixel(0, y, 0, 0);
      for (int x = 0; x < glyph.width; ++x, p += 4) {
        const uint32_t value = rgb | uint32_t{src[x]} << 24;  // B, G, R, A in memory
        std::memcpy(p, &value, 4);
      }
    }
  } else {
    // A colour bitmap without shadow or outline: each pixel keeps its own colour, with its alpha
    // as the cell alpha.
    for (int y = 0; hasBits && y < glyph.rows; ++y) {
      for (int x = 0; x < glyph.width; ++x)
        Put(pixel(x, y, 0, 0), textColor(x, y, text), coverage(x, y));
    }
  }
  // Bars go last, in opaque text colour across the whole cell width, shifted by o to line up with
  // the text.
  ForBarRows(bars, o, height, [&](int y) {
    for (int x = 0; x < width; ++x) Put(cell + static_cast<size_t>(y) * pitch + x * 4, text, 255);
  });
}

}  // namespace sorbeth
