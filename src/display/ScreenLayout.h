// How the logical screen maps onto the back buffer: one uniform scale and one offset, the margins
// that the two side layers cover, and what the input sampler needs to report logical pixels.
#pragma once

#include "display/Matrix2D.h"

namespace sorbeth {

struct CScreenLayout {
  enum Case { kIdentity, kHorizontal, kVertical, kEqual };

  Case layoutCase = kIdentity;
  float scale = 1;
  float offsetX = 0;
  float offsetY = 0;
  // Logical screen to back-buffer pixels: translate(offset) then scale(scale).
  CMatrix2D screenMatrix;
  // Logical pixels per back-buffer pixel, and the back-buffer offset of the logical screen.
  float pointerScale = 1;
  bool sidesVisible = false;
  // The side canvas size (both side layers show it) and the second side layer's position; the
  // first side layer stays at (0, 0). Meaningful only while sidesVisible.
  int sideWidth = 0;
  int sideHeight = 0;
  int secondSideLeft = 0;
  int secondSideTop = 0;
};

// Fits (or, with `sideCut`, covers) the logical screen of `logicalWidth` x `logicalHeight` into a
// back buffer of `width` x `height`.
CScreenLayout ComputeScreenLayout(int width, int height, int logicalWidth, int logicalHeight,
                                  bool sideCut);

// Where the window shows a software frame of a fixed size inside a client area of another size:
// scaled uniformly to fit, centred, the rest black.
struct CPresentation {
  float scale = 1;
  int x = 0;  // destination rectangle in client pixels
  int y = 0;
  int width = 0;
  int height = 0;
};
CPresentation ComputePresentation(int frameWidth, int frameHeight, int clientWidth,
                                  int clientHeight);

// The input sampler's mapping from client pixels to logical pixels when the frame is presented
// as `presentation`: logical = (client - offset) * scale.
struct CPointerMapping {
  float scale = 1;
  float offsetX = 0;
  float offsetY = 0;
};
CPointerMapping ComputePointerMapping(const CScreenLayout& layout,
                                      const CPresentation& presentation);

}  // namespace sorbeth
