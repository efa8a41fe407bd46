/*
 * Plays owned tweens in order: Update drives only the front tween until it finishes, then moves on
 * to the next one within the same call.
 */
#include "anim/TweenQueue.h"

namespace sorbeth {

void CTweenQueue::Add(std::unique_ptr<ITween> tween) {
  if (tween) tweens_.push_back(std::move(tween));
}

bool CTweenQueue::Update(unsigned now) {
  while (!tweens_.empty()) {
    // The member leaves the deque while it updates, and current_ points to it, so a Stop or Finish
    // reached from its completion action can still act on it without destroying it.
    std::unique_ptr<ITween> first = std::move(tweens_.front());
    tweens_.pop_front();
    current_ = first.get();
    const bool finished = first->Update(now);
    current_ = nullptr;
    if (!finished) {
      tweens_.push_front(std::move(first));
      return false;
    }
  }
  return true;
}

void CTweenQueue::Stop() {
  if (current_) current_->Stop();
  std::deque<std::unique_ptr<ITween>> members = std::move(tweens_);
  tweens_.clear();
  for (auto& tween : members) tween->Stop();
}

void CTweenQueue::Finish() {
  if (current_) current_->Finish();
  // Taken off the queue first: a completion action may reach this queue again.
  std::deque<std::unique_ptr<ITween>> members = std::move(tweens_);
  tweens_.clear();
  for (auto& tween : members) tween->Finish();
}

}  // namespace sorbeth
