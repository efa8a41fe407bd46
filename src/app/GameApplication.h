// The message loop: window events and frames alternate. While events wait they are handled one
// by one; when none waits, the frame pacer runs one frame (update, then draw unless the frame is
// late). The loop ends when the quit message arrives.
#pragma once

#include <memory>

#include "app/Fps.h"
#include "platform/WindowEvent.h"

namespace sorbeth {

class CGameApplication {
 public:
  static constexpr int kFrameRate = 60;

  // The pacer reads the process-wide clock installed at construction (platform/Clock.h).
  CGameApplication();
  virtual ~CGameApplication() = default;

  // Runs the loop; returns 0 when the quit message arrives.
  virtual int Run();
  // One frame of work, drawn unless `draw` is false (the frame is late).
  virtual void RunFrame(bool draw) = 0;

  CFps& Fps() { return fps_; }
  // Frames run so far.
  int FrameCount() const { return frames_; }

 protected:
  // The next waiting message, if any.
  virtual bool TakeMessage(WindowEvent& event) = 0;
  virtual void DispatchMessage(const WindowEvent& event) = 0;
  // After every frame.
  virtual void EndFrame() = 0;

 private:
  std::shared_ptr<IClock> clock_;  // before fps_, which refers to it
  CFps fps_;
  int frames_ = 0;
};

}  // namespace sorbeth
