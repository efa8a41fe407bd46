// A sequence of tweens played one after another (the scenario's tween set).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "anim/Tween.h"

namespace sorbeth {

class CTweenQueue final : public ITween {
 public:
  // Appends a tween; the queue owns it until it finishes.
  void Add(std::unique_ptr<ITween> tween);
  bool IsEmpty() const { return tweens_.empty() && current_ == nullptr; }
  size_t Count() const { return tweens_.size() + (current_ ? 1 : 0); }

  // Updates the first tween; when it finishes, the next one is updated with the same `now`, so
  // it starts in the frame in which its predecessor ended. An empty queue is finished.
  bool Update(unsigned now) override;
  // Stops every member and drops them.
  void Stop() override;
  // Finishes every member in order (final values and completion actions) and drops them.
  void Finish() override;

 private:
  std::deque<std::unique_ptr<ITween>> tweens_;
  // The member being updated; it is off the list while its completion action runs, so that a
  // Stop or Finish reached from that action cannot destroy it under its own Update.
  ITween* current_ = nullptr;
};

}  // namespace sorbeth
