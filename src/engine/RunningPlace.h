// Where the interpreter is, published for a reader on another thread: the watchdog, which must
// name the file and line of a frame that never ends while the engine is stuck inside it.
//
// The engine (one thread) writes: the command being run, the Lua script running inside it, and
// when the frame began. Any thread may read a snapshot. Writing a command costs an atomic store
// and, only when the file changes, a lock; the texts are kept in UTF-8, converted by the writer,
// so that the reader needs nothing of the engine.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "base/TextEncoding.h"

namespace sorbeth {

class CRunningPlace {
 public:
  struct Snapshot {
    std::string file;  // UTF-8; empty before the first command
    int line = 0;
    std::string script;  // the running Lua script's "chunk:line" (UTF-8), or empty
    std::chrono::steady_clock::duration frameTime{};  // how long the current frame has run

    // "file(line): " and "[Lua] chunk:line: ", as far as they are known: the start of a log line.
    std::string Prefix() const;
  };

  // Engine thread.
  void BeginFrame();
  void SetCommand(const std::string& file, int line, TextEncoding encoding);
  void SetScript(const std::string& where, TextEncoding encoding);

  // Any thread.
  Snapshot Read() const;

 private:
  using Clock = std::chrono::steady_clock;
  mutable std::mutex mutex_;
  std::string fileGameText_;  // engine thread only: the file last published, to see a change
  std::string file_;          // guarded by mutex_
  std::string script_;        // guarded by mutex_
  std::atomic<int> line_{0};
  std::atomic<Clock::rep> frameStart_{Clock::now().time_since_epoch().count()};
};

}  // namespace sorbeth
