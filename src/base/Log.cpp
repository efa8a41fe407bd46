#include "base/Log.h"

#include <cstdarg>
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
  if (static_cast<size_t>(n) >= sizeof(buffer)) TrimIncompleteUtf8(text);
  Write(level, text);
}

void CLog::Write(int level, std::string_view text) {
  if (!Enabled(level)) return;
  int depth = depth_ ? depth_() : 0;
  std::string line(depth > 0 ? 2 * static_cast<size_t>(depth) : 0, ' ');
  line.append(text);
  if (observer_) observer_(line);
  line.push_back('\n');
  if (mode_ == 1) {
    FILE* out = console_ ? console_ : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
  } else if (mode_ == 2) {
    outgoing_ += line;
  } else {
    return;
  }
  if (file_) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
  }
}

void CLog::WriteFromAnyThread(int level, std::string_view text) {
  if (!Enabled(level)) return;
  std::string line(text);
  line.push_back('\n');
  std::lock_guard<std::mutex> lock(fileMutex_);
  if (mode_ == 1) WriteWithoutWaiting(console_ ? console_ : stdout, line);
  if ((mode_ == 1 || mode_ == 2) && file_) WriteWithoutWaiting(file_, line);
}

void WriteWithoutWaiting(FILE* stream, std::string_view text) {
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
  return out;
}

}  // namespace sorbeth
