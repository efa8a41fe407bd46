#include "display/AnimationLayer.h"

namespace sorbeth {

std::shared_ptr<CDisplayObject> CAnimationLayer::Clone(bool copyProperties) const {
  auto copy = std::make_shared<CAnimationLayer>(clock_);
  if (copyProperties) {
    copy->CopyPropertiesFrom(*this);
    copy->startTime_ = startTime_;
    copy->timeline_ = timeline_;
  }
  return copy;
}

void CAnimationLayer::Start(Frame firstFrame) {
  timeline_.clear();
  timeline_[0] = std::move(firstFrame);
  startTime_ = clock_ ? clock_() : 0;
}

void CAnimationLayer::AddFrame(int time, Frame frame) {
  timeline_[time] = std::move(frame);
}

void CAnimationLayer::OnDraw(const CMatrix2D& world, float alpha, int) {
  if (timeline_.empty()) return;
  const uint32_t now = clock_ ? clock_() : 0;
  for (;;) {
    const int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(startTime_);
    IDisplayObject* current = nullptr;
    bool looped = false;
    for (const auto& [time, frame] : timeline_) {
      if (time > elapsed) break;
      if (!frame) {
        // A loop mark at time 0 or before could never be passed; it ends the draw.
        if (time <= 0) return;
        // Every whole loop that has passed at once (the walk would repeat it that often).
        startTime_ += static_cast<uint32_t>(time * (elapsed / time));
        looped = true;
        break;
      }
      current = frame.get();
    }
    if (looped) continue;
    // Past the last key without a loop mark nothing is drawn.
    if (elapsed >= timeline_.rbegin()->first) return;
    if (current) current->Draw(world, alpha);
    return;
  }
}

}  // namespace sorbeth
