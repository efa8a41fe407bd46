// The frame pacer: holds the main loop to a fixed frame rate. Times are kept in 1/1024 ms so that
// the period of 60 frames per second keeps its fraction (17066 units) and the error of one frame
// carries over to the next; sleeping is in whole milliseconds. A late frame is still updated but
// not drawn; after a pause of about a second the pacer starts afresh instead of catching up. While
// the engine skips, frames run back to back.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace sorbeth {

class CFps {
 public:
  static constexpr int kDefaultRate = 60;
  static constexpr int64_t kUnitsPerMillisecond = 1024;

  // `rate` frames per second; 0 means the default. The clock must outlive the pacer.
  explicit CFps(IClock& clock, int rate = kDefaultRate);

  // The pacing step, once per frame before the frame's work: waits for the frame's time or marks
  // the frame late.
  void Step();
  // Whether the current frame is late and is not to be drawn.
  bool DropDraw() const { return dropDraw_; }
  void SetFreeRun(bool freeRun) { freeRun_ = freeRun; }
  bool FreeRun() const { return freeRun_; }
  // The clock's value when the last pacing step read it: the frame's "now".
  uint32_t NowMilliseconds() const { return nowMilliseconds_; }

  int64_t Period() const { return period_; }
  int64_t CarriedError() const { return carriedError_; }

 private:
  int64_t ReadNow();
  void Reset();

  IClock& clock_;
  int rate_;
  int64_t period_ = 0;
  uint32_t nowMilliseconds_ = 0;
  int64_t lastFrameTime_ = 0;
  int64_t carriedError_ = 0;
  bool dropDraw_ = false;
  bool freeRun_ = false;
};

}  // namespace sorbeth
