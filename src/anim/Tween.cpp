#include "anim/Tween.h"

#include <cmath>
#include <limits>

#include "anim/Easing.h"

namespace sorbeth {

int TruncateTweenValue(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

TTween<int>::TTween(Setter setter, int from, int to, int duration, int ease, int delay)
    : ease_(ease),
      from_(from),
      to_(to),
      duration_(duration),
      delay_(delay),
      setter_(std::move(setter)) {}

void TTween<int>::Apply(double value) const {
  if (setter_) setter_(TruncateTweenValue(value));
}

void TTween<int>::Complete() {
  finished_ = true;
  // The action may end this tween's owner's interest in it (a layer removed, a wait released),
  // so it runs last and only once.
  if (completion_) {
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    completion();
  }
}

bool TTween<int>::Update(unsigned now) {
  if (finished_) return true;
  if (!started_) {
    started_ = true;
    // Times wrap like the millisecond clock; a negative delay starts the tween in the past.
    start_ = now + static_cast<unsigned>(delay_);
    end_ = start_ + static_cast<unsigned>(duration_);
  }

  double value;
  // A tween without duration takes its end value at its first update.
  const bool instant = end_ == start_;
  if (now < start_ || (now == start_ && !instant)) {
    value = from_;
  } else if (now < end_) {
    value = Ease(ease_, static_cast<double>(now - start_), from_, to_ - from_,
                 static_cast<double>(end_ - start_), param1_, param2_);
  } else {
    value = to_;
  }
  Apply(value);

  // The end is reached by value, not by time: a curve that lands on `to` early ends there.
  if (value != to_) return false;

  const unsigned cycle = end_ - start_;
  if (repeat_ != 0) {
    start_ = end_;
    end_ += cycle;
    if (repeat_ != -1) --repeat_;
    return false;
  }
  if (yoyo_ != 0) {
    std::swap(from_, to_);
    start_ = end_;
    end_ += cycle;
    reversed_ = !reversed_;
    if (yoyo_ != -1) --yoyo_;
    return false;
  }
  Complete();
  return true;
}

void TTween<int>::Finish() {
  if (finished_) return;
  // An odd number of reversals still to come ends on the current start value.
  const bool endsOnStart = yoyo_ > 0 && yoyo_ % 2 == 1;
  Apply(endsOnStart ? from_ : to_);
  Complete();
}

}  // namespace sorbeth
