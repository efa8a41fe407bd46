// Tweens: values that move from a start to an end over time, advanced once per frame.
//
// A tween is driven by the frame clock in milliseconds. It calls its setter on every update and
// its completion action once, when it finishes by itself or is finished early. Stopping a tween
// leaves the property where it is and runs no completion action.
#pragma once

#include <functional>

namespace sorbeth {

class ITween {
 public:
  virtual ~ITween() = default;
  // Advances to `now` (ms); true when the tween is finished.
  virtual bool Update(unsigned now) = 0;
  // Ends the tween where it is: no final value, no completion action.
  virtual void Stop() = 0;
  // Jumps to the final value and runs the completion action (once).
  virtual void Finish() = 0;
};

template <class T>
class TTween;

// A tween of one integer property. The value is computed in double and handed to the setter
// truncated toward zero.
template <>
class TTween<int> final : public ITween {
 public:
  using Setter = std::function<void(int)>;
  using Completion = std::function<void()>;

  // `ease` is a curve index (other values act as linear). Repetitions, reversals, curve
  // parameters and the completion action are set after construction, before the first update.
  TTween(Setter setter, int from, int to, int duration, int ease = 0, int delay = 0);

  // Further runs from start to end; -1 repeats endlessly.
  void SetRepeat(int repeat) { repeat_ = repeat; }
  // Further reversals once the repetitions are used up; -1 reverses endlessly.
  void SetYoyo(int yoyo) { yoyo_ = yoyo; }
  // Back overshoot or elastic amplitude, and elastic period (ms); 0 selects the default.
  void SetEaseParams(double param1, double param2) {
    param1_ = param1;
    param2_ = param2;
  }
  void SetCompletion(Completion completion) { completion_ = std::move(completion); }

  bool Update(unsigned now) override;
  void Stop() override { finished_ = true; }
  void Finish() override;

  bool IsFinished() const { return finished_; }
  bool IsReversed() const { return reversed_; }

 private:
  void Apply(double value) const;
  void Complete();

  int ease_;
  double param1_ = 0.0;
  double param2_ = 0.0;
  double from_;
  double to_;
  int duration_;
  int delay_;
  unsigned start_ = 0;
  unsigned end_ = 0;
  bool started_ = false;
  int repeat_ = 0;
  int yoyo_ = 0;
  bool reversed_ = false;
  Setter setter_;
  Completion completion_;
  bool finished_ = false;
};

// A tween value converted for a setter: truncated toward zero, saturated at the ends of int (a
// large elastic amplitude can leave the range), and 0 for a value that is not a number.
int TruncateTweenValue(double value);

}  // namespace sorbeth
