// The debug log. Every part of the engine reports through Log(level, format, ...).
//
// Lines are written only when the debug mode is not 0 and the level is not above the debug level.
// Mode 1 prints UTF-8 lines to standard output, mode 2 collects them for the debug link, any other
// mode writes nowhere. A log file (the -log switch) receives the lines of modes 1 and 2 as well.
//
// The format is UTF-8; string arguments are game text and are converted from the game's encoding
// to UTF-8 first. Wrap a string that already is UTF-8 in Utf8Text to pass it unchanged.
//
// Control characters of a line (scenario text, network replies) are shown escaped on standard
// output and in the debug console, so that no escape sequence reaches a terminal; the log file
// keeps the bytes. Standard output, the debug console's text of one frame and the log file each
// take at most MaxSize bytes: the file is then renamed to "<path>.1" once per limit and starts
// again, the others stop with one line saying so.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "base/TextCodec.h"

namespace sorbeth {

class CLog {
 public:
  // Formatting stops at this many bytes; longer output is cut.
  static constexpr size_t kFormatBufferSize = 10240;
  // Indentation shows this many call levels; deeper lines show the depth as a number.
  static constexpr int kMaxIndentLevels = 32;
  static constexpr size_t kDefaultMaxSize = 64 * 1024 * 1024;

  static CLog& Instance();

  void SetMode(int mode) { mode_ = mode; }
  void SetLevel(int level) { level_ = level; }
  int Mode() const { return mode_; }
  int Level() const { return level_; }
  bool Enabled(int level) const { return mode_ != 0 && level <= level_; }

  // The encoding of game text handed to Log as string arguments.
  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
  TextEncoding Encoding() const { return encoding_; }

  // Lines are indented by two blanks per entry of the scenario call stack (at most
  // kMaxIndentLevels, then "[depth] "); the engine tells how deep.
  void SetCallDepth(std::function<int()> depth) { depth_ = std::move(depth); }
  // The bound of the log file, standard output and the debug console's text (LOG_MAX_SIZE).
  void SetMaxSize(size_t bytes) { maxSize_ = bytes; }
  size_t MaxSize() const { return maxSize_; }

  // Mode 1 writes here (standard output unless replaced, for example by a test).
  void SetConsole(FILE* console) { console_ = console; }
  // Copies every written line to `path` as well. Returns true on failure.
  bool OpenFile(const std::string& path);
  void CloseFile();

  // Called with every written line (without its line feed); for tests and tools.
  void SetObserver(std::function<void(const std::string&)> observer) {
    observer_ = std::move(observer);
  }

  // Writes one line of already formatted UTF-8 text at `level`.
  void Write(int level, std::string_view text);
  // printf-style formatting into the 10240-byte buffer, then Write.
  void Format(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // Writes one line from a thread other than the engine's (the watchdog): to the console of mode
  // 1 and the log file only, not indented, not to the debug link or the observer.
  void WriteFromAnyThread(int level, std::string_view text);

  // Mode 2: the text collected since the last call; the debug link sends it once per frame.
  std::string TakeOutgoing();

  // Back to the state of a fresh process (mode 0, level 0, no file, no observer).
  void Reset();

 private:
  void WriteConsole(const std::string& line);
  void WriteOutgoing(const std::string& line);
  void WriteFile(const std::string& line);
  // Renames the full log file to "<path>.1" and starts the file again with a line saying so.
  void RotateFile();

  // Read by WriteFromAnyThread on another thread.
  std::atomic<int> mode_{0};
  std::atomic<int> level_{0};
  std::mutex fileMutex_;  // held by the other thread's write and by opening and closing the file
  TextEncoding encoding_ = kShiftJis;
  std::function<int()> depth_;
  std::function<void(const std::string&)> observer_;
  FILE* console_ = nullptr;
  FILE* file_ = nullptr;
  std::string path_;
  std::string outgoing_;
  size_t maxSize_ = kDefaultMaxSize;
  size_t fileBytes_ = 0;
  size_t consoleBytes_ = 0;
  bool consoleFull_ = false;
  bool outgoingFull_ = false;
};

// The indentation of a line written at call depth `depth`.
std::string LogIndent(int depth);
// `text` with its control characters (C0 but tab and line feed, DEL, and the UTF-8 encoded C1
// range) written as "\xHH" (C0, DEL) or "\u00HH" (C1), for a terminal or console.
std::string EscapeControls(std::string_view text);
// Writes and flushes `text` to `stream` from any thread, unless the stream stays held by another
// thread (blocked on a full pipe, say) for more than a moment: then nothing is written, and the
// caller does not hang.
void WriteWithoutWaiting(FILE* stream, std::string_view text);

// A string that already is UTF-8 (engine text, paths of this machine): passed to the log unchanged.
struct Utf8Text {
  std::string_view text;
};

namespace log_detail {

template <class T>
auto Prepare(const T& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, Utf8Text>) {
    return std::string(value.text);
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    return GameTextToUtf8(value, CLog::Instance().Encoding());
  } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    return GameTextToUtf8(value ? value : "", CLog::Instance().Encoding());
  } else if constexpr (std::is_array_v<T> &&
                       std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>) {
    return GameTextToUtf8(value, CLog::Instance().Encoding());
  } else {
    return value;
  }
}

template <class T>
auto Pass(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.c_str();
  } else {
    return value;
  }
}

}  // namespace log_detail

template <class... Args>
void Log(int level, const char* format, const Args&... args) {
  CLog& log = CLog::Instance();
  if (!log.Enabled(level)) return;  // nothing is formatted when the line would not be written
  auto prepared = std::make_tuple(log_detail::Prepare(args)...);
  std::apply(
      [&](const auto&... values) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        log.Format(level, format, log_detail::Pass(values)...);
#pragma GCC diagnostic pop
      },
      prepared);
}

}  // namespace sorbeth
