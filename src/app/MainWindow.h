// The application: the game window with its message loop. It creates, owns and drives the engine
// (app/GameEngine.h), connects the process-wide input sampler to its window, and handles the
// window's events: closing (with the engine's quit step), size changes, full screen (Alt+Enter or
// maximising, hardware renderer only), the wheel's pseudo-keys, and the exits of screen-saver mode.
//
// Start-up: construct (install the process clock first), Create, then Run until it returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/GameApplication.h"
#include "app/GameEngine.h"
#include "app/GameWindow.h"
#include "platform/Input.h"

namespace sorbeth {

class CMainWindow : public CGameApplication, public CGameWindow {
 public:
  // Shown when the software renderer cannot have the client size the game asks for.
  static constexpr const char* kDesktopTooSmallText =
      "デスクトップ解像度が不足しているため起動できません。";

  // `createEngine` makes the engine once the window exists.
  CMainWindow(std::unique_ptr<IWindow> platform, GameEngineFactory createEngine);
  ~CMainWindow() override;

  // Creates the window (fitted to the desktop when too large), reads ini.FixedAspectRatio and
  // ini.ScreenSaver, connects the input sampler, creates the engine and boots it. True on failure
  // (window, engine, the software renderer's size, or the boot).
  bool Create(int x, int y, int clientWidth, int clientHeight, const std::string& titleUtf8,
              unsigned style) override;

  // One frame of the engine, presented in the window when it was drawn.
  void RunFrame(bool draw) override;
  // Does nothing with the software renderer; otherwise toggles and lays the screen out again.
  void ToggleFullScreen() override;
  // Asks the window to close (as its close box does): the engine's quit step, then the loop ends.
  void Close();
  // Called when the engine, inside a frame that runs long, sees a close request waiting: the
  // watchdog counts from then. (A close handled between frames needs no watch.)
  void SetCloseWatcher(std::function<void()> watcher) { closeWatcher_ = std::move(watcher); }
  void NoteCloseRequest() {
    if (closeWatcher_) closeWatcher_();
  }

  IGameEngine* Engine() { return engine_.get(); }
  CInput& Input() { return input_; }
  bool ScreenSaver() const { return screenSaver_; }

 protected:
  bool HandleMessage(const WindowEvent& event) override;
  bool TakeMessage(WindowEvent& event) override { return CWindow::TakeMessage(event); }
  void DispatchMessage(const WindowEvent& event) override { CWindow::DispatchMessage(event); }
  void EndFrame() override { platform_->EndFrame(); }

 private:
  bool HandleKeyDown(const WindowEvent& event);
  bool HandleMouseMove(const WindowEvent& event);

  GameEngineFactory createEngine_;
  CInput& input_;
  std::unique_ptr<IGameEngine> engine_;
  bool screenSaver_ = false;
  PixelPoint firstMouse_;
  bool destroyPosted_ = false;
  std::function<void()> closeWatcher_;
};

}  // namespace sorbeth
