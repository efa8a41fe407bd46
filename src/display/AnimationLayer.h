// Frame animation: display objects shown one after another on a millisecond timeline. An empty
// frame object marks the loop point: reaching it restarts the animation from time 0.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "display/DisplayObject.h"

namespace sorbeth {

class CAnimationLayer : public CDisplayObject {
 public:
  using Clock = std::function<uint32_t()>;
  using Frame = std::shared_ptr<IDisplayObject>;

  explicit CAnimationLayer(Clock clock) : clock_(std::move(clock)) {}

  std::shared_ptr<CDisplayObject> Clone(bool copyProperties) const override;

  // Clears the timeline, shows `firstFrame` from time 0 and starts now.
  void Start(Frame firstFrame);
  // `frame` shows from `time` ms on; an empty frame is the loop mark.
  void AddFrame(int time, Frame frame);
  const std::map<int, Frame>& GetTimeline() const { return timeline_; }
  uint32_t GetStartTime() const { return startTime_; }

 protected:
  void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

 private:
  Clock clock_;
  uint32_t startTime_ = 0;
  std::map<int, Frame> timeline_;
};

}  // namespace sorbeth
