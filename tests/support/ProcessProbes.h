// Probes of the test process: how much memory a piece of work takes at its peak (measured in a
// child process, so that what the test program holds or held at an earlier peak does not count),
// and a limit on the size of the files it writes (to make writes fail part way).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace sorbeth::test {

// Whether this program runs under AddressSanitizer. Its shadow memory adds an eighth of every
// block the allocator maps and poisons to the resident size, even of pages never touched, so
// memory bounds of work that maps a large block are wider there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

struct CPeakMemoryRun {
  bool ran = false;         // the child ran the work to its end and reported
  bool result = false;      // what the work returned
  int64_t peakGrowth = -1;  // bytes the peak resident size rose above the child's start
};

// A field of /proc/self/status in bytes ("VmRSS:", "VmHWM:"), or -1.
inline int64_t ProcessStatusBytes(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  int64_t value = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, length) == 0) value = std::atoll(line + length) * 1024;
  }
  std::fclose(status);
  return value;
}

// Runs `work` in a forked child. The child resets its peak resident size (Linux clear_refs "5")
// before the work, so the growth is the work's own.
inline CPeakMemoryRun MeasurePeakMemory(const std::function<bool()>& work) {
  CPeakMemoryRun run;
  int channel[2];
  if (pipe(channel) != 0) return run;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return run;
  }
  if (child == 0) {
    close(channel[0]);
    if (FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", reset);
      std::fclose(reset);
    }
    const int64_t before = ProcessStatusBytes("VmRSS:");
    int64_t report[2];
    report[0] = work() ? 1 : 0;
    report[1] = ProcessStatusBytes("VmHWM:") - before;
    const bool written = write(channel[1], report, sizeof report) == sizeof report;
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  int64_t report[2];
  const bool read = ::read(channel[0], report, sizeof report) == sizeof report;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (read && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.ran = true;
    run.result = report[0] != 0;
    run.peakGrowth = report[1];
  }
  return run;
}

// While it lives, no file of this process can grow beyond `bytes`: writes past that fail (EFBIG)
// instead of raising SIGXFSZ. Works for any user, root included.
class CFileSizeLimit {
 public:
  explicit CFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~CFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

}  // namespace sorbeth::test
