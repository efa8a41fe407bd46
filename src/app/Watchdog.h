// The watchdog: a thread of its own that ends a run which outlives its limit, whatever the engine
// is inside (one command that never returns, a Lua script stuck inside a single C function such
// as a pattern match, where no hook runs).
//
// The main loop ends a run by itself at -timeout and when the window closes; the watchdog gives it
// a little longer (Graces), then writes the long-frame line with the place the
// engine is at (file and line, and the Lua script's chunk and line) and ends the process.
//
// How the process ends: the line goes to the log file and the console, each written and flushed
// at once (a stream the stuck thread holds is skipped after a short wait, so the watchdog cannot
// hang on it), the reason goes to standard error (unbuffered), then std::_Exit. Nothing else runs:
// destructors and atexit handlers would pull objects from under the engine thread, which is
// still running. So -dumpvars, frame captures and the files written at quit (system.dat,
// saveg.dat, the automatic save) are not written; a save being written at that moment is not
// torn, because saves go to a temporary file that is renamed over the old one (file/AtomicFile.h).
//
// The close box reaches the watchdog when the engine thread sees it inside a frame that runs long
// (after a second: every few thousand commands, and every few milliseconds of a Lua script); a
// close handled between frames needs no watch. Inside a single step that looks at nothing (a C
// function that never returns) only -timeout applies: the window system cannot be polled from
// another thread, and a desktop offers to end a window that stops answering.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/RunningPlace.h"

namespace sorbeth {

// How long a run may take to end by itself after its limit.
struct CWatchdogGraces {
  std::chrono::milliseconds timeout{700};
  std::chrono::milliseconds close{800};
};

class CWatchdog {
 public:
  using Clock = std::chrono::steady_clock;
  using Graces = CWatchdogGraces;
  // The exit status of a run the watchdog ends (that of -timeout).
  static constexpr int kExitStatus = 3;

  // Ends the process with `status` once the line is written; tests record it instead.
  using EndProcess = std::function<void(int status)>;
  static void EndNow(int status);

  explicit CWatchdog(EndProcess end = EndNow, Graces graces = {});
  ~CWatchdog();
  CWatchdog(const CWatchdog&) = delete;
  CWatchdog& operator=(const CWatchdog&) = delete;

  // The place the line names (null: none); it must stay alive until Disarm.
  void Watch(const CRunningPlace* place);
  // The real-time limit of -timeout, counted from now.
  void SetTimeout(int seconds);
  // The engine thread saw the window close: the run must end within a second.
  void CloseRequested();
  // The run ended by itself: nothing is watched any more.
  void Disarm();

 private:
  void Loop();
  void Fire(const std::string& reason);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool armed_ = true;
  const CRunningPlace* place_ = nullptr;
  int timeoutSeconds_ = 0;
  std::optional<Clock::time_point> timeoutEnd_;  // limit plus grace
  std::optional<Clock::time_point> closeEnd_;
  EndProcess end_;
  Graces graces_;
  std::thread thread_;  // last: started once everything above is ready
};

}  // namespace sorbeth
