/*
 * Runs the watchdog thread, which sleeps on a condition variable until the earlier of the timeout
 * and close deadlines. SetTimeout and CloseRequested set those deadlines under the mutex and wake
 * the thread. At the deadline it logs the engine's place and ends the process. Disarm clears the
 * armed flag and the place under the same mutex, so a firing already under way finishes before
 * Disarm returns. The destructor sets stopping_ and joins the thread.
 */
#include "app/Watchdog.h"

#include <cstdio>
#include <cstdlib>

#include "base/Log.h"

namespace sorbeth {

void CWatchdog::EndNow(int status) {
  std::_Exit(status);
}

CWatchdog::CWatchdog(EndProcess end, Graces graces)
    : end_(std::move(end)), graces_(graces), thread_([this] { Loop(); }) {}

CWatchdog::~CWatchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the loop cannot miss it between checking stopping_ and starting to
    // wait.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void CWatchdog::Watch(const CRunningPlace* place) {
  std::lock_guard<std::mutex> lock(mutex_);
  place_ = place;
}

void CWatchdog::SetTimeout(int seconds) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    timeoutSeconds_ = seconds;
    // Each call replaces the deadline, counted from this call: SetTimeout(30) with the default 700
    // ms grace fires about 30.7 s later.
    timeoutEnd_ = Clock::now() + std::chrono::seconds(seconds) + graces_.timeout;
  }
  wake_.notify_all();
}

void CWatchdog::CloseRequested() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closeEnd_) return;  // the first sighting counts
    closeEnd_ = Clock::now() + graces_.close;
  }
  wake_.notify_all();
}

void CWatchdog::Disarm() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Once this returns, the loop no longer fires and no longer reads the place, so the caller may
  // destroy it.
  armed_ = false;
  place_ = nullptr;
}

void CWatchdog::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    std::optional<Clock::time_point> end;
    std::string reason;
    if (armed_ && timeoutEnd_) {
      end = timeoutEnd_;
      reason = "stopped by -timeout after " + std::to_string(timeoutSeconds_) + " s";
    }
    // The close deadline is chosen only when it is strictly earlier than the timeout one; ties go
    // to the timeout, and the reason follows the chosen deadline.
    if (armed_ && closeEnd_ && (!end || *closeEnd_ < *end)) {
      end = closeEnd_;
      reason = "the window was closed";
    }
    if (!end) {
      // With no deadline, the thread sleeps until a setter or the destructor notifies it; a
      // spurious wakeup just runs the loop again.
      wake_.wait(lock);
    } else if (Clock::now() < *end) {
      // When woken early, the loop recomputes the deadline, so a later SetTimeout or
      // CloseRequested is taken into account.
      wake_.wait_until(lock, *end);
    } else {
      // Under the lock: Disarm waits, so the place cannot go away while it is read.
      Fire(reason);
      // If end_ returns, as a test's recorder does, the loop fires no more and only waits for the
      // destructor.
      armed_ = false;
    }
  }
}

void CWatchdog::Fire(const std::string& reason) {
  const CRunningPlace::Snapshot place = place_ ? place_->Read() : CRunningPlace::Snapshot{};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(place.frameTime).count();
  CLog::Instance().WriteFromAnyThread(
      1, place.Prefix() + "1フレームの実行が" + std::to_string(seconds) +
             "秒を超えています。待たずに繰り返すスクリプトになっていないか確認してください。");
  std::string where = place.Prefix();
  // A prefix shorter than two characters is left as is, and an empty one leaves out the "(at …)"
  // part.
  if (where.size() >= 2) where.resize(where.size() - 2);  // the prefix's ": "
  WriteWithoutWaiting(stderr, "sorbeth: " + reason + "; the game did not stop by itself" +
                                  (where.empty() ? "" : " (at " + where + ")") + "\n");
  // Called with mutex_ held; with EndNow the process ends here.
  end_(kExitStatus);
}

}  // namespace sorbeth
