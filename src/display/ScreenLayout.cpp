/*
 * Computes three plain value mappings. The first maps the logical screen onto the back buffer with
 * one uniform, centred scale and the leftover margins for the side layers. The second maps the
 * back buffer into the window's client area. The third composes both into a client-to-logical
 * pointer mapping.
 */
#include "display/ScreenLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/Letterbox.h"

namespace sorbeth {

CScreenLayout ComputeScreenLayout(int width, int height, int logicalWidth, int logicalHeight,
                                  bool sideCut) {
  CScreenLayout out;
  // A non-positive logical size gives the identity layout.
  if (logicalWidth <= 0 || logicalHeight <= 0) return out;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float lw = static_cast<float>(logicalWidth), lh = static_cast<float>(logicalHeight);
  const float gx = w / lw, gy = h / lh;
  // Matching sizes also keep the identity layout, with no sides.
  if (gx == 1.0f && gy == 1.0f) return out;

  // Without sideCut the smaller factor fits the whole screen; with it the larger factor covers the
  // back buffer and the overflow is cut. For example, 1024x600 for 800x600 gives gx 1.28 and gy
  // 1.0. Fitting takes the vertical case (scale 1, offsetX 112); covering takes the horizontal
  // case (scale 1.28, offsetY -84).
  if ((!sideCut && gx < gy) || (sideCut && gx > gy)) {
    out.layoutCase = CScreenLayout::kHorizontal;
    out.scale = gx;
    out.offsetY = (h - gx * lh) / 2;
    out.screenMatrix.Translate(0, out.offsetY);
    out.pointerScale = lw / w;
    if (!sideCut) {
      out.sideWidth = width;
      // Margins are rounded to whole pixels: an offset of 84.5 gives 85 rows.
      out.sideHeight = static_cast<int>(std::floor(out.offsetY + 0.5f));
      out.secondSideTop = height - out.sideHeight;
    }
  } else if ((!sideCut && gy < gx) || (sideCut && gx < gy)) {
    out.layoutCase = CScreenLayout::kVertical;
    out.scale = gy;
    out.offsetX = (w - gy * lw) / 2;
    out.screenMatrix.Translate(out.offsetX, 0);
    out.pointerScale = lh / h;
    if (!sideCut) {
      out.sideWidth = static_cast<int>(std::floor(out.offsetX + 0.5f));
      out.sideHeight = height;
      out.secondSideLeft = width - out.sideWidth;
    }
  } else {
    // Equal factors other than 1 scale without an offset, so no margin remains.
    out.layoutCase = CScreenLayout::kEqual;
    out.scale = gy;
    out.pointerScale = lh / h;
  }
  out.screenMatrix.Scale(out.scale, out.scale);
  out.sidesVisible = !sideCut && gx != gy;
  return out;
}

CPresentation ComputePresentation(int frameWidth, int frameHeight, int clientWidth,
                                  int clientHeight) {
  CPresentation out;
  if (frameWidth <= 0 || frameHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return out;
  if (frameWidth == clientWidth && frameHeight == clientHeight) {
    out.width = frameWidth, out.height = frameHeight;
    return out;
  }
  // The rectangle is the one the window draws the frame into (one rule for both); the scale is
  // that of the side that fills the client area, which the rectangle keeps exactly.
  const PixelRect rect = LetterboxRect({frameWidth, frameHeight}, {clientWidth, clientHeight});
  out.x = rect.x, out.y = rect.y;
  out.width = std::max(rect.width, 1);
  out.height = std::max(rect.height, 1);
  // The scale comes from the side the rectangle fills completely. For example, an 800x600 frame, a
  // 1600x1000 client and a 1600-wide rectangle give 1600 / 800 = 2.
  out.scale = rect.width == clientWidth
                  ? static_cast<float>(clientWidth) / static_cast<float>(frameWidth)
                  : static_cast<float>(clientHeight) / static_cast<float>(frameHeight);
  return out;
}

CPointerMapping ComputePointerMapping(const CScreenLayout& layout,
                                      const CPresentation& presentation) {
  // client -> frame: (client - presentation.x) / presentation.scale; frame -> logical:
  // (frame - layout.offset) * layout.pointerScale.
  CPointerMapping out;
  const float ps = presentation.scale > 0 ? presentation.scale : 1;
  out.scale = layout.pointerScale / ps;
  // The layout offset is in back-buffer pixels, so it is scaled to client pixels before the
  // presentation offset is added: presentation x 10, offsetX 112 and scale 0.5 give 66.
  out.offsetX = static_cast<float>(presentation.x) + layout.offsetX * ps;
  out.offsetY = static_cast<float>(presentation.y) + layout.offsetY * ps;
  return out;
}

}  // namespace sorbeth
