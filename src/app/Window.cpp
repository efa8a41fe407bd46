/*
 * Implements the game window on top of a platform window. Create measures the desktop and the
 * frame, refuses a window that does not fit, resolves centring, records the requested size and
 * aspect, and asks the platform to create the window. TakeMessage drains locally posted messages
 * before polling the platform. DispatchMessage passes each event through HandleMessage, the hooks
 * and DefaultProcessing, stopping at the first that consumes it. A close that nothing consumes
 * posts kDestroy, which the next TakeMessage returns ahead of platform events.
 */
#include "app/Window.h"

#include <algorithm>

namespace sorbeth {

CWindow::CWindow(std::unique_ptr<IWindow> platform) : platform_(std::move(platform)) {}

CWindow::~CWindow() {
  Destroy();
}

bool CWindow::Create(int x, int y, int clientWidth, int clientHeight, const std::string& titleUtf8,
                     unsigned style) {
  // Destroy also empties the posted queue, so messages meant for an earlier window do not reach
  // the new one.
  Destroy();
  style_ = style;
  desktop_ = platform_->DesktopSize();
  PixelSize window = desktop_;
  frame_ = {};
  // A zero in either dimension means the whole desktop with no frame added; otherwise, for
  // example, a 1280×720 client with a 16×39 frame needs 1296×759.
  if (clientWidth != 0 && clientHeight != 0) {
    frame_ = platform_->FrameSize(style);
    window = {clientWidth + frame_.width, clientHeight + frame_.height};
  }
  // A refused window leaves x_, y_, the requested size and the aspect as they were, though style_,
  // desktop_ and frame_ are already updated.
  if (window.width > desktop_.width || window.height > desktop_.height) return true;
  // Centring uses the outer size: a 1296-wide window on a 1920-wide desktop gets x = 312.
  if (x == kCentered) x = (desktop_.width - window.width) / 2;
  if (y == kCentered) y = (desktop_.height - window.height) / 2;
  x_ = x;
  y_ = y;
  requestedWidth_ = clientWidth;
  requestedHeight_ = clientHeight;
  // 1280×720 gives about 1.778; a zero height gives 0.
  aspect_ =
      clientHeight != 0 ? static_cast<float>(clientWidth) / static_cast<float>(clientHeight) : 0.0f;
  WindowPlacement placement{x, y, clientWidth, clientHeight, style};
  // The platform is given the desktop size, while the requested size stays 0 by 0.
  if (clientWidth == 0 || clientHeight == 0) {
    placement.clientWidth = desktop_.width;
    placement.clientHeight = desktop_.height;
  }
  return platform_->Create(placement, titleUtf8);
}

void CWindow::SetPlacement(int x, int y, int clientWidth, int clientHeight, unsigned style) {
  x_ = x;
  y_ = y;
  style_ = style;
  // The requested size and aspect from Create are kept; only the position and style are stored.
  platform_->SetPlacement({x, y, clientWidth, clientHeight, style});
}

void CWindow::Destroy() {
  if (platform_) platform_->Destroy();
  posted_.clear();
}

void CWindow::PostMessage(WindowEventType type) {
  WindowEvent event;
  event.type = type;
  posted_.push_back(event);
}

bool CWindow::TakeMessage(WindowEvent& event) {
  if (!posted_.empty()) {
    // Posted messages come out in posting order, ahead of any platform event.
    event = std::move(posted_.front());
    posted_.pop_front();
    return true;
  }
  return platform_->PollEvent(event);
}

void CWindow::DispatchMessage(const WindowEvent& event) {
  if (!HandleMessage(event)) return;
  // A copy, so that hooks may come and go while the event travels.
  std::vector<IWindowMessageHook*> hooks = hooks_;
  for (IWindowMessageHook* hook : hooks) {
    // A hook removed by an earlier hook during this dispatch is skipped; a hook added during it
    // first sees the next event.
    if (std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) continue;
    if (!hook->OnWindowMessage(event)) return;
  }
  DefaultProcessing(event);
}

void CWindow::AddMessageHook(IWindowMessageHook* hook) {
  // Null and duplicate hooks are ignored, so each hook runs at most once per event.
  if (hook && std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) hooks_.push_back(hook);
}

void CWindow::RemoveMessageHook(IWindowMessageHook* hook) {
  // Removing a hook that was never added does nothing.
  std::erase(hooks_, hook);
}

bool CWindow::HandleMessage(const WindowEvent&) {
  // The base class passes every event on to the hooks.
  return true;
}

void CWindow::DefaultProcessing(const WindowEvent& event) {
  // The kDestroy is queued on this window and returned by the next TakeMessage.
  if (event.type == WindowEventType::kClose) PostMessage(WindowEventType::kDestroy);
}

}  // namespace sorbeth
