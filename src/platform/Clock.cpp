/*
 * Holds the process-wide clock in one function-local shared pointer; SharedClock fills the slot
 * when it is empty, and InstallClock and ReleaseClock only change what the slot holds.
 */
#include "platform/Clock.h"

#include "platform/posix/SteadyClock.h"

namespace sorbeth {
namespace {

std::shared_ptr<IClock>& ClockSlot() {
  static std::shared_ptr<IClock> clock;
  return clock;
}

}  // namespace

std::shared_ptr<IClock> SharedClock() {
  auto& clock = ClockSlot();
  if (!clock) clock = std::make_shared<CSteadyClock>();
  return clock;
}

IClock& GetClock() {
  return *SharedClock();
}

void InstallClock(std::shared_ptr<IClock> clock) {
  ClockSlot() = std::move(clock);
}

void ReleaseClock() {
  ClockSlot().reset();
}

}  // namespace sorbeth
