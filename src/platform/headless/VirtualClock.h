// The clock of the headless runtime: virtual milliseconds that start at 1000, advance by one for
// every frame and by the requested time for every sleep, without waiting. Runs are repeatable.
#pragma once

#include "platform/Clock.h"

namespace sorbeth {

class CVirtualClock : public IClock {
 public:
  static constexpr uint32_t kStart = 1000;

  uint32_t Now() override { return now_; }
  void Sleep(uint32_t milliseconds) override { now_ += milliseconds; }
  void Advance(uint32_t milliseconds) { now_ += milliseconds; }

 private:
  uint32_t now_ = kStart;
};

}  // namespace sorbeth
