/*
 * Routes log lines by mode: Write indents by call depth, shows the line to the observer, then
 * sends it to standard output (mode 1) or the per-frame outgoing text (mode 2) and to the log
 * file, each with its own byte budget of maxSize_. Format fills a fixed buffer first.
 * WriteFromAnyThread serves other threads under fileMutex_, which opening, closing and rotating
 * the file take too.
 */
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <thread>

namespace sorbeth {

CLog& CLog::Instance() {
  static CLog log;
  return log;
}

bool CLog::OpenFile(const std::string& path) {
  CloseFile();
  FILE* opened = std::fopen(path.c_str(), "w");
  std::lock_guard<std::mutex> lock(fileMutex_);
  file_ = opened;
  path_ = path;
  fileBytes_ = 0;
  return file_ == nullptr;
}

void CLog::CloseFile() {
  std::lock_guard<std::mutex> lock(fileMutex_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void CLog::Reset() {
  CloseFile();
  mode_ = 0;
  level_ = 0;
  encoding_ = kShiftJis;
  depth_ = nullptr;
  observer_ = nullptr;
  console_ = nullptr;
  outgoing_.clear();
  maxSize_ = kDefaultMaxSize;
  consoleBytes_ = 0;
  consoleFull_ = false;
  outgoingFull_ = false;
}

std::string LogIndent(int depth) {
  if (depth <= 0) return {};
  // Example: depth 3 gives six blanks; depth 40 gives 64 blanks followed by "[40] ".
  if (depth <= CLog::kMaxIndentLevels) return std::string(2 * static_cast<size_t>(depth), ' ');
  // A runaway recursion would indent each line by its whole depth.
  std::string indent(2 * static_cast<size_t>(CLog::kMaxIndentLevels), ' ');
  indent += '[';
  indent += std::to_string(depth);
  indent += "] ";
  return indent;
}

std::string EscapeControls(std::string_view text) {
  auto control = [](unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F; };
  auto c1 = [&](size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9F;
  };
  size_t i = 0;
  while (i < text.size() && !control(static_cast<unsigned char>(text[i])) && !c1(i)) ++i;
  if (i == text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  char hex[8];
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (control(c)) {
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
    } else if (c1(i)) {
      std::snprintf(hex, sizeof(hex), "\\u%04X", static_cast<unsigned char>(text[++i]));
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Drops a UTF-8 sequence that the buffer limit cut in the middle.
static void TrimIncompleteUtf8(std::string& text) {
  size_t i = text.size();
  size_t back = 0;
  while (i > 0 && back < 4 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80) {
    --i;
    ++back;
  }
  if (i == 0) return;
  unsigned char lead = static_cast<unsigned char>(text[i - 1]);
  if (lead < 0xC0) return;
  // Example: the text ends in a three-byte lead and one continuation byte, so back is 1 and 1 + 1
  // < 3 drops both. When no lead precedes the continuation bytes, nothing is cut.
  if (back + 1 < CharacterLength(kUtf8, lead)) text.resize(i - 1);
}

void CLog::Format(int level, const char* format, ...) {
  if (!Enabled(level)) return;
  char buffer[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (n < 0) return;
  std::string text(buffer);
  // vsnprintf returns the length it wanted, so n at or above the buffer size means the text was
  // cut at 10239 bytes, possibly inside a character.
  if (static_cast<size_t>(n) >= sizeof(buffer)) TrimIncompleteUtf8(text);
  Write(level, text);
}

void CLog::Write(int level, std::string_view text) {
  if (!Enabled(level)) return;
  std::string line = LogIndent(depth_ ? depth_() : 0);
  line.append(text);
  // The observer sees every enabled line, before escaping and whatever the mode, even one that
  // goes nowhere else.
  if (observer_) observer_(line);
  line.push_back('\n');
  if (mode_ == 1) {
    WriteConsole(line);
  } else if (mode_ == 2) {
    WriteOutgoing(line);
  } else {
    return;
  }
  if (file_) WriteFile(line);
}

void CLog::WriteConsole(const std::string& line) {
  if (consoleFull_) return;
  FILE* out = console_ ? console_ : stdout;
  std::string shown = EscapeControls(line);
  // Example: with maxSize_ 100 and 90 bytes shown, a 20-byte line is replaced by the notice, which
  // is written and counted in full, so the total may pass the limit by the notice's length.
  if (consoleBytes_ + shown.size() > maxSize_) {
    consoleFull_ = true;
    shown = "the log passed " + std::to_string(maxSize_) +
            " bytes on standard output (LOG_MAX_SIZE): no further lines are shown here\n";
  }
  consoleBytes_ += shown.size();
  std::fwrite(shown.data(), 1, shown.size(), out);
  std::fflush(out);
}

void CLog::WriteOutgoing(const std::string& line) {
  if (outgoingFull_) return;
  std::string shown = EscapeControls(line);
  if (outgoing_.size() + shown.size() > maxSize_) {
    outgoingFull_ = true;
    shown = "the log of this frame passed " + std::to_string(maxSize_) +
            " bytes (LOG_MAX_SIZE): its further lines are not sent\n";
  }
  outgoing_ += shown;
}

void CLog::WriteFile(const std::string& line) {
  // The fileBytes_ > 0 test lets a line longer than the limit go into an empty file instead of
  // rotating again for every such line.
  if (fileBytes_ > 0 && fileBytes_ + line.size() > maxSize_) {
    RotateFile();
    // When the file cannot be reopened, the line is dropped and file_ stays null, so later lines
    // skip the file.
    if (!file_) return;
  }
  fileBytes_ += line.size();
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

void CLog::RotateFile() {
  CloseFile();
  const std::string old = path_ + ".1";
  std::rename(path_.c_str(), old.c_str());
  FILE* opened = std::fopen(path_.c_str(), "w");
  {
    // The watchdog's thread may write to the file: it reads file_ under this lock.
    std::lock_guard<std::mutex> lock(fileMutex_);
    file_ = opened;
  }
  fileBytes_ = 0;
  if (!file_) return;
  const std::string note = "the log file passed " + std::to_string(maxSize_) +
                           " bytes (LOG_MAX_SIZE): the lines before this one are in " + old + "\n";
  fileBytes_ += note.size();
  std::fwrite(note.data(), 1, note.size(), file_);
}

void CLog::WriteFromAnyThread(int level, std::string_view text) {
  if (!Enabled(level)) return;
  std::string line(text);
  line.push_back('\n');
  // The lock keeps OpenFile, CloseFile and RotateFile from closing file_ while this thread writes
  // to it.
  std::lock_guard<std::mutex> lock(fileMutex_);
  if (mode_ == 1) WriteWithoutWaiting(console_ ? console_ : stdout, line);
  if ((mode_ == 1 || mode_ == 2) && file_) WriteWithoutWaiting(file_, line);
}

void WriteWithoutWaiting(FILE* stream, std::string_view text) {
  // Twenty tries 10 ms apart, so the caller waits about 200 ms at most.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (ftrylockfile(stream) == 0) {
      fwrite_unlocked(text.data(), 1, text.size(), stream);
      fflush_unlocked(stream);
      funlockfile(stream);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string CLog::TakeOutgoing() {
  std::string out;
  out.swap(outgoing_);
  // The next frame's text gets the whole budget again.
  outgoingFull_ = false;
  return out;
}

}  // namespace sorbeth
