/*
 * Computes rule-transition mask values per rule byte, builds the 256-entry table, maps rows of
 * rule bytes through it into 8-bit or 32-bit masks, and tiles a small rule image over a rule
 * surface.
 */
#include "display/RuleMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sorbeth {

uint8_t RuleMaskValue(int r, int threshold, int vague) {
  // In 64 bits: threshold and vague come from the scenario and may be near the ends of int.
  const int64_t lo = int64_t{threshold} - vague;
  const int64_t hi = int64_t{threshold} + vague;
  if (r <= lo) return 255;
  if (r >= hi) return 0;
  // Here lo < r < hi, so vague > 0.
  const float factor = 256.0f / static_cast<float>(2 * int64_t{vague});
  // For example, threshold 128 and vague 16 give lo 112, hi 144 and factor 8, and r = 120 gives
  // (144 - 120) * 8 = 192.
  const float value = std::floor(static_cast<float>(hi - r) * factor);
  return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

void BuildRuleMaskTable(int threshold, int vague, RuleMaskTable& table) {
  for (int r = 0; r < 256; ++r) table[r] = RuleMaskValue(r, threshold, vague);
}

void ApplyRuleMaskRow(const uint8_t* rule, uint8_t* mask, int count, int stride,
                      const RuleMaskTable& table) {
  if (stride == 1) {
    int i = 0;
    // The contiguous case handles four bytes per step, and the loop below finishes the remaining 0
    // to 3.
    for (; i + 4 <= count; i += 4) {
      mask[i] = table[rule[i]];
      mask[i + 1] = table[rule[i + 1]];
      mask[i + 2] = table[rule[i + 2]];
      mask[i + 3] = table[rule[i + 3]];
    }
    for (; i < count; ++i) mask[i] = table[rule[i]];
    return;
  }
  // The index is formed in size_t, so i * stride is not computed in int.
  for (int i = 0; i < count; ++i) mask[static_cast<size_t>(i) * stride] = table[rule[i]];
}

void TileRuleImage(const ISurface& image, ISurface& rule) {
  const int imageWidth = image.GetWidth(), imageHeight = image.GetHeight();
  if (imageWidth <= 0 || imageHeight <= 0 || !image.GetLine(0)) return;
  if (image.GetBytesPerPixel() != 1 || rule.GetBytesPerPixel() != 1) return;
  const int width = rule.GetWidth();
  rule.Lock();
  for (int y = 0; y < rule.GetHeight(); ++y) {
    uint8_t* dst = rule.GetLine(y);
    const uint8_t* src = image.GetLine(y % imageHeight);
    // Rows without a line pointer are skipped.
    if (!dst || !src) continue;
    // For example, width 100 and image width 40 give copies of 40, 40 and 20 bytes.
    for (int x = 0; x < width; x += imageWidth) {
      std::memcpy(dst + x, src, static_cast<size_t>(std::min(imageWidth, width - x)));
    }
  }
  rule.Unlock();
}

}  // namespace sorbeth
