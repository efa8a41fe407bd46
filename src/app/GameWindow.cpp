/*
 * Keeps the game window's aspect ratio and fits it to the desktop. KeepAspectWhileSizing is the
 * rule itself: one dimension drives, the other follows at the aspect ratio, and the dragged edge
 * picks which sides move. Create retries with a fitted size when the first creation fails.
 * HandleMessage turns each restored resize into an edge and client rectangles for that rule, with
 * knownClient_ carrying the last client size from one resize event to the next.
 */
#include "app/GameWindow.h"

#include <cmath>

namespace sorbeth {

SizingRect KeepAspectWhileSizing(SizingRect proposed, const SizingRect& current, SizingEdge edge,
                                 int frameWidth, int frameHeight, float aspect,
                                 SizingDimension& lastAdjusted) {
  // kHeight means the width drove the previous step, so the width keeps driving while its left or
  // right side still differs from current; otherwise the height drives, so the dragged dimension
  // keeps control.
  bool widthDrives;
  if (lastAdjusted == SizingDimension::kHeight) {
    widthDrives = proposed.left != current.left || proposed.right != current.right;
  } else {
    // The height keeps driving while the top or the bottom edge moves.
    bool heightMoves = proposed.top != current.top || proposed.bottom != current.bottom;
    widthDrives = !heightMoves;
  }
  if (widthDrives) {
    // Example: left 0, right 801, frameWidth 1 and aspect 4/3 give width 800, and the truncated
    // quotient gives height 600.
    int width = proposed.right - proposed.left + 1 - frameWidth;
    int height = static_cast<int>(static_cast<float>(width) / aspect);
    switch (edge) {
      case SizingEdge::kLeft:
      case SizingEdge::kRight:
      case SizingEdge::kBottomLeft:
      case SizingEdge::kBottomRight:
        // Sides and bottom corners keep the top and move the bottom: with top 0 and frameHeight 1
        // the bottom becomes 600.
        proposed.bottom = proposed.top + height + frameHeight - 1;
        break;
      case SizingEdge::kTopLeft:
      case SizingEdge::kTopRight:
        proposed.top = proposed.bottom + 1 - height - frameHeight;
        break;
      case SizingEdge::kTop:
      case SizingEdge::kBottom:
        break;
    }
    lastAdjusted = SizingDimension::kHeight;
  } else {
    // The same in reverse: height 600 at aspect 4/3 gives width 800, truncated, and left corners
    // move the left side instead of the right.
    int height = proposed.bottom - proposed.top + 1 - frameHeight;
    int width = static_cast<int>(static_cast<float>(height) * aspect);
    switch (edge) {
      case SizingEdge::kTopLeft:
      case SizingEdge::kBottomLeft:
        proposed.left = proposed.right + 1 - width - frameWidth;
        break;
      case SizingEdge::kTop:
      case SizingEdge::kTopRight:
      case SizingEdge::kBottom:
      case SizingEdge::kBottomRight:
        proposed.right = proposed.left + width + frameWidth - 1;
        break;
      case SizingEdge::kLeft:
      case SizingEdge::kRight:
        break;
    }
    lastAdjusted = SizingDimension::kWidth;
  }
  return proposed;
}

bool CGameWindow::Create(int x, int y, int clientWidth, int clientHeight,
                         const std::string& titleUtf8, unsigned style) {
  fullScreen_ = false;
  // A false result from CWindow::Create is success; only a failed first attempt goes on to the
  // fitted retry.
  if (!CWindow::Create(x, y, clientWidth, clientHeight, titleUtf8, style)) {
    knownClient_ = ClientSize();
    return false;
  }
  // A zero requested size has no aspect ratio, so the failure stands.
  if (clientWidth == 0 || clientHeight == 0) return true;
  const float aspect = static_cast<float>(clientWidth) / static_cast<float>(clientHeight);
  const PixelSize desktop = platform_->DesktopSize();
  const PixelSize frame = platform_->FrameSize(style);
  const int availableWidth = desktop.width - frame.width;
  const int availableHeight = desktop.height - frame.height;
  if (availableWidth <= 0 || availableHeight <= 0) return true;
  int width, height;
  // A ratio narrower than the available area uses the full height centred across. Example:
  // 1280×720 (1.778) in 1350×729 available (1.852) gives height 729 and width floor(1296.0 + 0.5)
  // = 1296.
  if (aspect < static_cast<float>(availableWidth) / static_cast<float>(availableHeight)) {
    height = availableHeight;
    width = static_cast<int>(std::floor(static_cast<double>(aspect * availableHeight) + 0.5));
    x = (desktop.width - width) / 2;
    y = 0;
  } else {
    width = availableWidth;
    height = static_cast<int>(std::floor(static_cast<double>(availableWidth / aspect) + 0.5));
    x = 0;
    y = (desktop.height - height) / 2;
  }
  if (CWindow::Create(x, y, width, height, titleUtf8, style)) return true;
  knownClient_ = ClientSize();
  return false;
}

void CGameWindow::ToggleFullScreen() {
  if (!fullScreen_) {
    fullScreen_ = true;
    platform_->SetFullScreen(true);
  } else {
    fullScreen_ = false;
    platform_->SetFullScreen(false);
    platform_->SetPlacement({x_, y_, requestedWidth_, requestedHeight_, style_});
  }
}

bool CGameWindow::HandleMessage(const WindowEvent& event) {
  if (event.type != WindowEventType::kResize || event.sizeKind != ResizeKind::kRestored)
    return true;
  const PixelSize proposedSize{event.width, event.height};
  const PixelSize before = knownClient_;
  // Updated before the checks, so even an unadjusted size becomes the base for the next
  // comparison.
  knownClient_ = proposedSize;
  if (!fixedAspect_ || fullScreen_ || aspect_ <= 0.0f || proposedSize == before) return true;
  // The desktop reports only the new size: the right edge moved when the width changed, the
  // bottom edge when the height changed, the corner when both did. The rectangles are client
  // rectangles, so the frame size is 0 (plus one).
  const bool widthChanged = proposedSize.width != before.width;
  const bool heightChanged = proposedSize.height != before.height;
  SizingEdge edge = widthChanged && heightChanged ? SizingEdge::kBottomRight
                    : widthChanged                ? SizingEdge::kRight
                                                  : SizingEdge::kBottom;
  SizingRect current{0, 0, before.width, before.height};
  SizingRect proposed{0, 0, proposedSize.width, proposedSize.height};
  SizingRect kept = KeepAspectWhileSizing(proposed, current, edge, 1, 1, aspect_, lastAdjusted_);
  PixelSize keptSize{kept.right - kept.left, kept.bottom - kept.top};
  // knownClient_ is set first, so a later resize reporting this size matches it and is not
  // adjusted again.
  if (keptSize != proposedSize && keptSize.width > 0 && keptSize.height > 0) {
    knownClient_ = keptSize;
    platform_->SetClientSize(keptSize.width, keptSize.height);
  }
  return true;
}

}  // namespace sorbeth
