/*
 * Publishes the interpreter's current file, line, Lua location and frame start. The engine thread
 * stores lines and times in atomics and swaps the UTF-8 strings under the mutex; Read copies them
 * so any thread can build a log prefix and measure the frame.
 */
#include "engine/RunningPlace.h"

#include "base/TextCodec.h"

namespace sorbeth {

std::string CRunningPlace::Snapshot::Prefix() const {
  std::string prefix;
  if (!file.empty()) prefix = file + "(" + std::to_string(line) + "): ";
  if (!script.empty()) prefix += "[Lua] " + script + ": ";
  return prefix;
}

void CRunningPlace::BeginFrame() {
  frameStart_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void CRunningPlace::SetCommand(const std::string& file, int line, TextEncoding encoding) {
  // Comparing against the unconverted name skips both the text conversion and the lock when the
  // file is unchanged.
  if (file != fileGameText_) {
    fileGameText_ = file;
    std::string utf8 = GameTextToUtf8(file, encoding);
    std::lock_guard<std::mutex> lock(mutex_);
    file_.swap(utf8);
  }
  line_.store(line, std::memory_order_relaxed);
}

void CRunningPlace::SetScript(const std::string& where, TextEncoding encoding) {
  // The text is converted before the lock is taken, so the lock only covers a swap. An empty
  // string clears the Lua part of the prefix.
  std::string utf8 = GameTextToUtf8(where, encoding);
  std::lock_guard<std::mutex> lock(mutex_);
  script_.swap(utf8);
}

CRunningPlace::Snapshot CRunningPlace::Read() const {
  Snapshot snapshot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    snapshot.file = file_;
    snapshot.script = script_;
  }
  snapshot.line = line_.load(std::memory_order_relaxed);
  // The tick count is turned back into a time point, so frameTime is the time since the last
  // BeginFrame.
  const Clock::time_point start{Clock::duration{frameStart_.load(std::memory_order_relaxed)}};
  snapshot.frameTime = Clock::now() - start;
  return snapshot;
}

}  // namespace sorbeth
