// The game's window: fits itself to a desktop that is too small, keeps its aspect ratio while the
// player resizes it (when the configuration asks for that), and switches to full screen and back.
#pragma once

#include "app/Window.h"

namespace sorbeth {

enum class SizingEdge {
  kLeft,
  kRight,
  kTop,
  kTopLeft,
  kTopRight,
  kBottom,
  kBottomLeft,
  kBottomRight
};
enum class SizingDimension { kWidth, kHeight };

// A window rectangle whose right and bottom lie one past the last pixel.
struct SizingRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const SizingRect&) const = default;
};

// The fixed-aspect rule: `proposed` is the rectangle the player is dragging the window to with
// `edge`, `current` the window's rectangle now. `frameWidth` and `frameHeight` are the frame size
// plus one. One dimension drives, the other follows it at `aspect` (width / height); the edge
// decides which sides move. `lastAdjusted` is the dimension the previous step adjusted and becomes
// the one this step adjusted.
SizingRect KeepAspectWhileSizing(SizingRect proposed, const SizingRect& current, SizingEdge edge,
                                 int frameWidth, int frameHeight, float aspect,
                                 SizingDimension& lastAdjusted);

class CGameWindow : public CWindow {
 public:
  using CWindow::CWindow;

  // Creates the window; when it does not fit, once more with the largest client size of the same
  // aspect ratio that fits the desktop.
  bool Create(int x, int y, int clientWidth, int clientHeight, const std::string& titleUtf8,
              unsigned style) override;
  // Enters full screen (the whole desktop, no frame) or leaves it (the stored position, style and
  // requested client size).
  virtual void ToggleFullScreen();
  bool IsFullScreen() const { return fullScreen_; }
  void SetFixedAspect(bool fixed) { fixedAspect_ = fixed; }
  bool FixedAspect() const { return fixedAspect_; }

 protected:
  // The fixed-aspect rule, applied to every size change the player makes.
  bool HandleMessage(const WindowEvent& event) override;

  bool fullScreen_ = false;
  bool fixedAspect_ = false;
  SizingDimension lastAdjusted_ = SizingDimension::kHeight;
  PixelSize knownClient_;
};

}  // namespace sorbeth
