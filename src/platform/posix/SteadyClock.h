// The real clock: a monotonic clock in milliseconds that starts at 1000 when the object is made.
#pragma once

#include <chrono>

#include "platform/Clock.h"

namespace sorbeth {

class CSteadyClock : public IClock {
 public:
  CSteadyClock();
  // Counting from the clock's creation (not from the boot of the machine) keeps the value far
  // from its 32-bit wrap for 49 days of running, which the frame pacer's arithmetic relies on.
  uint32_t Now() override;
  void Sleep(uint32_t milliseconds) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace sorbeth
