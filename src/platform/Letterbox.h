// Where a frame lands when it is scaled to fit an area with its aspect kept (the rest is black).
#pragma once

#include "platform/WindowTypes.h"

namespace sorbeth {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The largest rectangle of the frame's aspect inside `area`, centred (integer pixels; the spare
// pixel of an odd margin goes to the right or bottom). Empty when either size is not positive.
PixelRect LetterboxRect(PixelSize frame, PixelSize area);

}  // namespace sorbeth
