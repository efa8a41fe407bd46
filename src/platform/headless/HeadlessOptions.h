// The switches of the headless runtime (`sorbeth GAME_DIR -headless [switches]`), read from the
// parsed command line (switch name without its dashes -> value; positional arguments "0", "1",
// ...). The switches -dumpvars, -log and -loglevel are read here as well and apply with or without
// -headless.
//
//   -headless               run without a window or sound device, on the virtual clock
//   -frames N               stop after N frames (as if the window were closed)
//   -size WxH               client size of the virtual window (default: the logical screen size)
//   -input FILE             scripted input (platform/headless/InputScript.h)
//   -capture DIR            write presented frames as DIR/frame-NNNNNN.png, at the frames of
//   -capture-at A,B,...     (frame numbers, the first frame is 1) and/or
//   -capture-every N        (every Nth frame: N, 2N, ...)
//   -dumpvars FILE          at exit, the variables as JSON (written by the engine)
//   -log FILE               the debug log to FILE as well; -loglevel N (default 3)
//   -dialog yes|no          the answer to every Yes/No message box (default no)
//   -stats FILE             every -stats-every N frames (default 1000), the line "FRAME RESIDENT
//                           DESCRIPTORS": resident memory in bytes and open file descriptors
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/WindowTypes.h"
#include "platform/headless/InputScript.h"

namespace sorbeth {

// Exit status of a headless run: 0 when the scenario ended or the frame limit was reached,
// 2 when the game could not start (bad switches, no window, boot failure; the reason goes to
// standard error).
constexpr int kHeadlessExitOk = 0;
constexpr int kHeadlessExitStartFailed = 2;
constexpr int kHeadlessExitTimedOut = 3;

// What the headless window needs to run (see CHeadlessWindow).
struct HeadlessWindowSettings {
  // The virtual desktop. It is as large as a client may be, so that any window the game asks for
  // fits as asked; full screen (hardware renderers only) would take all of it.
  PixelSize desktop{16384, 16384};
  int frameLimit = 0;      // 0: no limit
  int timeoutSeconds = 0;  // real time after which the run closes; 0: none
  bool dialogYes = false;
  std::vector<ScriptedEvent> input;
  std::string captureDir;  // empty: no capture
  std::set<int> captureAt;
  int captureEvery = 0;
  FrameWriter writeFrame;
  std::string statsPath;  // empty: no statistics
  int statsEvery = 0;
  // Receives the text of answered message boxes and of addresses not opened (one line each);
  // standard error when unset. The application binds it to the debug log.
  std::function<void(const std::string& line)> report;

  // Whether frame `frame` (1 for the first) is to be captured.
  bool ShouldCapture(int frame) const;
};

class CHeadlessOptions {
 public:
  using Arguments = std::map<std::string, std::string>;
  static constexpr int kDefaultLogLevel = 3;
  static constexpr int kDefaultStatsEvery = 1000;

  // Reads the switches; reads and parses the -input file. Returns true on failure with `error`
  // naming the switch (or the input file and line) and what is wrong.
  bool Parse(const Arguments& arguments, std::string& error);

  bool Headless() const { return headless_; }
  int FrameLimit() const { return frameLimit_; }
  int TimeoutSeconds() const { return timeoutSeconds_; }
  // -size: the client size to ask the main window for instead of the logical screen size.
  const std::optional<PixelSize>& ClientSize() const { return clientSize_; }
  const std::vector<ScriptedEvent>& Input() const { return input_; }
  const std::string& CaptureDir() const { return captureDir_; }
  const std::string& DumpVarsPath() const { return dumpVarsPath_; }
  const std::string& LogPath() const { return logPath_; }
  int LogLevel() const { return logLevel_; }
  bool DialogYes() const { return dialogYes_; }
  const std::string& StatsPath() const { return statsPath_; }

  // The settings of the headless window; `writeFrame` encodes the captured frames.
  HeadlessWindowSettings WindowSettings(FrameWriter writeFrame) const;

 private:
  bool headless_ = false;
  int frameLimit_ = 0;
  int timeoutSeconds_ = 0;
  std::optional<PixelSize> clientSize_;
  std::vector<ScriptedEvent> input_;
  std::string captureDir_;
  std::set<int> captureAt_;
  int captureEvery_ = 0;
  std::string dumpVarsPath_;
  std::string logPath_;
  int logLevel_ = kDefaultLogLevel;
  bool dialogYes_ = false;
  std::string statsPath_;
  int statsEvery_ = kDefaultStatsEvery;
};

}  // namespace sorbeth
