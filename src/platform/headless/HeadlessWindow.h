// The window of the headless runtime: no display, a virtual clock and scripted input. It keeps the
// same promises as the real window, so the main window and the engine run unchanged:
// - events of the input script are delivered before the frame they name is sampled;
// - every frame costs one virtual millisecond (EndFrame), and sleeping advances the clock;
// - a presented frame is kept and written by the capture at the end of the frames asked for;
// - message boxes are answered at once (Yes/No by the -dialog switch) and their text reported;
// - addresses are reported, not opened; the window always has the focus.
// After the frame limit it delivers the close request.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "platform/KeyStateTable.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessOptions.h"
#include "platform/headless/VirtualClock.h"

namespace sorbeth {

class CHeadlessWindow : public IWindow {
 public:
  CHeadlessWindow(std::shared_ptr<CVirtualClock> clock, HeadlessWindowSettings settings);

  bool IsKeyDown(int key) const override { return keys_.IsDown(key); }
  uint32_t PressCount(int key) const override { return keys_.PressCount(key); }
  bool IsForeground() const override { return created_ && foreground_; }
  bool ButtonsSwapped() const override { return buttonsSwapped_; }
  PixelPoint CursorPosition() const override { return cursor_; }
  PixelSize ClientSize() const override { return created_ ? client_ : PixelSize{}; }

  PixelSize DesktopSize() const override { return settings_.desktop; }
  PixelSize FrameSize(unsigned style) const override;
  bool Create(const WindowPlacement& placement, const std::string& titleUtf8) override;
  void Destroy() override;
  bool IsCreated() const override { return created_; }
  void SetPlacement(const WindowPlacement& placement) override;
  void SetClientSize(int width, int height) override;
  void SetTitle(const std::string& titleUtf8) override { title_ = titleUtf8; }
  void SetFullScreen(bool fullScreen) override;
  bool IsFullScreen() const override { return fullScreen_; }
  void Maximize() override;
  void Present(const FrameView& frame) override;
  std::unique_ptr<IGlContext> CreateGlContext(const GlContextRequest&,
                                              std::string& error) override {
    error = "a headless run has no OpenGL";
    return nullptr;
  }
  bool PollEvent(WindowEvent& event) override;
  bool IsCloseRequested() override;
  // Whether the run was stopped by its real-time limit (-timeout).
  bool TimedOut() const { return timedOut_; }
  void EndFrame() override;
  MessageBoxAnswer ShowMessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                                  MessageBoxButtons buttons, MessageBoxIcon icon) override;
  void OpenAddress(const std::string& address) override;
  void StartTextInput(int left, int top, int width, int height) override;
  void StopTextInput() override { textInput_ = false; }
  bool IsTextInputActive() const override { return textInput_; }
  bool GetClipboardText(std::string& utf8) override {
    utf8 = clipboard_;
    return clipboard_.empty();
  }

  // Frames completed so far.
  int FramesDone() const { return frames_; }
  const std::string& Title() const { return title_; }
  const WindowPlacement& Placement() const { return placement_; }
  // The last presented frame, rows packed (width * 4 bytes); empty before the first.
  const std::vector<uint8_t>& LastFrame() const { return lastFrame_; }
  PixelSize LastFrameSize() const { return lastFrameSize_; }
  // Frames whose capture could not be written.
  int CaptureFailures() const { return captureFailures_; }

  // For tests of the desktop's variations.
  void SetButtonsSwapped(bool swapped) { buttonsSwapped_ = swapped; }
  void SetDesktopSize(PixelSize size) { settings_.desktop = size; }
  void SetFrameSize(PixelSize size) { frameSize_ = size; }
  // The text the clipboard offers (empty: none), and where text input was started last.
  void SetClipboardText(const std::string& utf8) { clipboard_ = utf8; }
  struct TextInputArea {
    int left = 0, top = 0, width = 0, height = 0;
  };
  const TextInputArea& LastTextInputArea() const { return textInputArea_; }
  // Adds an event behind those already waiting (as the desktop would deliver it).
  void QueueEvent(const WindowEvent& event) { queue_.push_back(event); }

 private:
  void Resize(PixelSize client, ResizeKind kind);
  void Apply(WindowEvent& event);
  void Capture();
  void WriteStats();
  void Report(const std::string& line) const;

  std::shared_ptr<CVirtualClock> clock_;
  HeadlessWindowSettings settings_;
  size_t nextScripted_ = 0;
  std::deque<WindowEvent> queue_;
  CKeyStateTable keys_;
  std::array<bool, CKeyStateTable::kKeyCount> held_{};
  bool created_ = false;
  bool foreground_ = true;
  bool buttonsSwapped_ = false;
  bool fullScreen_ = false;
  bool textInput_ = false;
  TextInputArea textInputArea_;
  std::string clipboard_;
  bool limitReached_ = false;
  bool timedOut_ = false;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  int frames_ = 0;
  int captureFailures_ = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stats_{nullptr, &std::fclose};
  std::string title_;
  WindowPlacement placement_;
  PixelSize client_;
  PixelSize frameSize_;
  PixelSize windowedClient_;
  PixelPoint cursor_;
  std::vector<uint8_t> lastFrame_;
  PixelSize lastFrameSize_;
};

}  // namespace sorbeth
