// The per-pixel mask of a rule transition. A rule image orders the pixels of the screen by their
// grey value; at threshold t a pixel whose rule value r is at most t - vague shows the new picture,
// one at least t + vague the old one, and the values in between blend linearly across the soft
// edge. Since the mask depends only on r, a frame computes the 256 values once and maps the rule
// through that table.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/Surface.h"

namespace sorbeth {

using RuleMaskTable = std::array<uint8_t, 256>;

// The mask value of rule value `r`: 255 when r <= t - vague, 0 when r >= t + vague, otherwise
// floor((t + vague - r) * f) with the factor f = 256 / (2 * vague) in single precision.
uint8_t RuleMaskValue(int r, int threshold, int vague);
void BuildRuleMaskTable(int threshold, int vague, RuleMaskTable& table);

// Maps `count` rule bytes through `table` into the mask: `stride` 1 writes consecutive bytes (an
// 8-bit mask), 4 writes every fourth byte (the alpha bytes of a 32-bit mask; `mask` points at the
// first alpha byte).
void ApplyRuleMaskRow(const uint8_t* rule, uint8_t* mask, int count, int stride,
                      const RuleMaskTable& table);

// Fills `rule` (an 8-bit surface) with `image` (8-bit) repeated from the top-left corner: row y is
// image row y mod height, copied across the row from x = 0, the last copy cut at the right edge.
// An image or a rule without pixels leaves the rule as it is.
void TileRuleImage(const ISurface& image, ISurface& rule);

}  // namespace sorbeth
