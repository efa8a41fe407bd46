/*
 * Reports the milliseconds since the object was made, plus 1000, from std::chrono::steady_clock,
 * and puts the calling thread to sleep for a number of milliseconds.
 */
#include "platform/posix/SteadyClock.h"

#include <thread>

namespace sorbeth {

namespace {
constexpr uint32_t kFirstValue = 1000;
}

CSteadyClock::CSteadyClock() : start_(std::chrono::steady_clock::now()) {}

uint32_t CSteadyClock::Now() {
  auto elapsed = std::chrono::steady_clock::now() - start_;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // 2.5 seconds after construction this gives 3500. The cast keeps the low 32 bits.
  return kFirstValue + static_cast<uint32_t>(ms);
}

void CSteadyClock::Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace sorbeth
