#include "platform/Letterbox.h"

#include <cstdint>

namespace sorbeth {

PixelRect LetterboxRect(PixelSize frame, PixelSize area) {
  if (frame.width <= 0 || frame.height <= 0 || area.width <= 0 || area.height <= 0) return {};
  // Compare the aspects crosswise in 64 bits so that no rounding decides the limiting side.
  int64_t widthByHeight = int64_t{area.width} * frame.height;
  int64_t heightByWidth = int64_t{area.height} * frame.width;
  PixelRect r;
  if (widthByHeight <= heightByWidth) {
    r.width = area.width;
    r.height = static_cast<int>(int64_t{area.width} * frame.height / frame.width);
  } else {
    r.height = area.height;
    r.width = static_cast<int>(int64_t{area.height} * frame.width / frame.height);
  }
  r.x = (area.width - r.width) / 2;
  r.y = (area.height - r.height) / 2;
  return r;
}

}  // namespace sorbeth
