#include "app/Fps.h"

namespace sorbeth {

namespace {
// A gap longer than this (about one second) since the last frame resets the pacer.
constexpr int64_t kResetGap = 1023999;
}  // namespace

CFps::CFps(IClock& clock, int rate) : clock_(clock), rate_(rate == 0 ? kDefaultRate : rate) {
  Reset();
}

void CFps::Reset() {
  period_ = 1024000 / rate_;
  lastFrameTime_ = 0;
  carriedError_ = 0;
  dropDraw_ = false;
  freeRun_ = false;
}

int64_t CFps::ReadNow() {
  nowMilliseconds_ = clock_.Now();
  return int64_t{nowMilliseconds_} * kUnitsPerMillisecond;
}

void CFps::Step() {
  int64_t now = ReadNow();
  if (freeRun_) {
    lastFrameTime_ = 0;
    dropDraw_ = false;
    return;
  }
  if (lastFrameTime_ == 0) {
    lastFrameTime_ = now;
    dropDraw_ = false;
  }
  // A clock that went backwards (it wrapped) counts as a pause too: waiting for it would never end.
  if (now - lastFrameTime_ > kResetGap || now < lastFrameTime_) {
    Reset();
    lastFrameTime_ = now;
    return;
  }
  int64_t remaining = period_ + lastFrameTime_ + carriedError_ - now;
  if (remaining < 0) {
    lastFrameTime_ = now;
    carriedError_ = remaining;
    dropDraw_ = true;
    return;
  }
  if (remaining >= kUnitsPerMillisecond) {
    clock_.Sleep(static_cast<uint32_t>(remaining / kUnitsPerMillisecond));
    lastFrameTime_ = ReadNow();
    remaining -= lastFrameTime_ - now;
    carriedError_ = remaining;
  } else {
    lastFrameTime_ = now;
    carriedError_ = remaining;
  }
  dropDraw_ = false;
}

}  // namespace sorbeth
