/*
 * Ties the engine to the window. Create builds the window, reads the configuration, connects
 * input, then makes and boots the engine. RunFrame drives the engine each frame and closes the
 * window on Exit. Closing runs Close, one posted destroy, the engine's quit step, then a posted
 * quit that ends Run. HandleMessage lets CGameWindow apply the aspect rule first.
 */
#include "app/MainWindow.h"

#include "base/DynamicVariables.h"
#include "platform/KeyCodes.h"

namespace sorbeth {

CMainWindow::CMainWindow(std::unique_ptr<IWindow> platform, GameEngineFactory createEngine)
    : CGameWindow(std::move(platform)),
      createEngine_(std::move(createEngine)),
      input_(CInput::Instance()) {}

CMainWindow::~CMainWindow() {
  // The engine may still talk to the window while it goes.
  engine_.reset();
  // The sampler is disconnected only while it still reads this window's platform.
  if (input_.Source() == platform_.get()) input_.SetSource(nullptr);
}

bool CMainWindow::Create(int x, int y, int clientWidth, int clientHeight,
                         const std::string& titleUtf8, unsigned style) {
  if (CGameWindow::Create(x, y, clientWidth, clientHeight, titleUtf8, style)) return true;
  const CDynamicVariables& config = CDynamicVariables::Instance();
  SetFixedAspect(config.GetBool("ini.FixedAspectRatio"));
  screenSaver_ = config.GetBool("ini.ScreenSaver");
  input_.SetSource(platform_.get());

  engine_ = createEngine_ ? createEngine_(*this) : nullptr;
  if (!engine_) return true;
  if (engine_->IsSoftwareRenderer()) {
    // The software renderer's back buffer keeps the size it starts with: a window reduced to fit
    // the desktop cannot show the game.
    if (ClientSize() != PixelSize{clientWidth, clientHeight}) {
      platform_->ShowMessageBox(kDesktopTooSmallText, "", MessageBoxButtons::kOk,
                                MessageBoxIcon::kNone);
      return true;
    }
    // Otherwise the sizing frame and maximise box are removed, so the player cannot resize the
    // window.
    SetPlacement(x_, y_, requestedWidth_, requestedHeight_,
                 style_ & ~(kWindowSizingFrame | kWindowMaximizeBox));
  }
  return engine_->Boot();
}

void CMainWindow::RunFrame(bool draw) {
  if (!engine_) return;
  // The frame's time is the clock value the pacer read in this frame's Step.
  engine_->RunFrame(Fps().NowMilliseconds(), draw);
  if (draw) {
    FrameView frame = engine_->Frame();
    if (!frame.Empty()) platform_->Present(frame);
  }
  if (engine_->IsExit()) Close();
  // Free running follows skipping, so the next Step does not wait.
  Fps().SetFreeRun(engine_->IsSkipping());
}

void CMainWindow::ToggleFullScreen() {
  if (!engine_ || engine_->IsSoftwareRenderer()) return;
  CGameWindow::ToggleFullScreen();
  engine_->Relayout();
}

void CMainWindow::Close() {
  // The window is destroyed once, however many reasons to close arrive.
  if (destroyPosted_) return;
  destroyPosted_ = true;
  PostMessage(WindowEventType::kDestroy);
}

bool CMainWindow::HandleMessage(const WindowEvent& event) {
  if (!CGameWindow::HandleMessage(event)) return false;
  switch (event.type) {
    case WindowEventType::kDestroy:
      // The quit step runs only when the engine has not reached Exit; the posted quit then ends
      // Run.
      if (engine_ && !engine_->IsExit()) engine_->Quit();
      PostMessage(WindowEventType::kQuit);
      return false;
    case WindowEventType::kResize:
      if (event.sizeKind == ResizeKind::kRestored) {
        if (engine_) engine_->Relayout();
      } else if (event.sizeKind == ResizeKind::kMaximized) {
        ToggleFullScreen();
      }
      return false;
    case WindowEventType::kClose:
      Close();
      return false;
    case WindowEventType::kKeyDown:
      return HandleKeyDown(event);
    case WindowEventType::kMouseButtonDown:
      if (event.key != 1 && event.key != 2 && event.key != 4) return true;
      if (screenSaver_) Close();
      return false;
    case WindowEventType::kMouseMove:
      return HandleMouseMove(event);
    case WindowEventType::kMouseWheel:
      if (screenSaver_) Close();
      // Only a delta of exactly one step either way presses a wheel pseudo-key; other deltas are
      // ignored.
      if (event.wheel == kWheelStep) input_.PressWheel(true);
      if (event.wheel == -kWheelStep) input_.PressWheel(false);
      return false;
    default:
      return true;
  }
}

bool CMainWindow::HandleKeyDown(const WindowEvent& event) {
  if (screenSaver_) {
    Close();
    return false;
  }
  if (event.alt) {
    if (event.key == kKeyReturn) ToggleFullScreen();
    if (event.key == kKeyF4) Close();
    // Every Alt combination is consumed, matched or not.
    return false;
  }
  // The editing keys of the text input (arrows, Home, End, Delete, Ctrl+V).
  return true;
}

bool CMainWindow::HandleMouseMove(const WindowEvent& event) {
  if (!screenSaver_) return false;
  const PixelPoint position{event.x, event.y};
  // A position equal to a default PixelPoint counts as none recorded, so the first move there is
  // not stored.
  if (firstMouse_ == PixelPoint{}) {
    firstMouse_ = position;
  } else if (position != firstMouse_) {
    // Any later move away from the first position ends screen-saver mode.
    Close();
  }
  return false;
}

}  // namespace sorbeth
