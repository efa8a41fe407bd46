// The millisecond clock of the engine: every time called "now" (frames, waits, tweens, sounds)
// is read from the process-wide clock. Real runs use a steady clock; the headless runtime installs
// a virtual clock before the window exists.
#pragma once

#include <cstdint>
#include <memory>

namespace sorbeth {

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds; never 0, because the engine uses 0 for "no time set". Wraps after 2^32 ms.
  virtual uint32_t Now() = 0;
  // Waits whole milliseconds (a virtual clock advances instead of waiting).
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// The process-wide clock, created on first use (a steady clock starting at 1000 ms) unless
// InstallClock gave another one.
IClock& GetClock();
// The same clock, shared: holders keep it alive even when another one is installed later.
std::shared_ptr<IClock> SharedClock();
// Replaces the process-wide clock (the headless runtime's virtual clock, or a test's).
void InstallClock(std::shared_ptr<IClock> clock);
// Releases the clock at shutdown; the next GetClock starts a new steady clock.
void ReleaseClock();

}  // namespace sorbeth
