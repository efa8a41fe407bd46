// Tweens bound to a layer or a message window, and the display properties tweens can drive.
//
// A layer holds a CTweenBinding: the handles of the registered tweens that animate it. The layer
// is busy while one of them is still registered; removing the layer stops them where they are,
// while finishing them (the scenario's "delete the tweens of this layer") jumps each to its final
// value and runs its completion action.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string_view>

#include "anim/TweenRegistry.h"

namespace sorbeth {

class CTweenBinding {
 public:
  explicit CTweenBinding(CTweenRegistry& registry = CTweenRegistry::Instance())
      : registry_(&registry) {}
  // The owner is going away: its tweens stop where they are.
  ~CTweenBinding() { StopTweens(); }
  // A copy of a layer (a page clone) does not inherit its tweens.
  CTweenBinding(const CTweenBinding&) = delete;
  CTweenBinding& operator=(const CTweenBinding&) = delete;

  void AddTween(TweenHandle handle);
  // True while a bound tween is still registered.
  bool IsBusy() const;
  // Stops every bound tween (no final values, no completion actions) and forgets them.
  void StopTweens();
  // Finishes every bound tween in handle order (final values, completion actions) and forgets
  // them. A completion action may destroy the owner of this binding; the remaining tweens are
  // still finished.
  void FinishTweens();

  const std::set<TweenHandle>& Handles() const { return handles_; }

 private:
  static constexpr size_t kFirstSweep = 16;

  CTweenRegistry* registry_;
  std::set<TweenHandle> handles_;
  // AddTween drops the handles of ended tweens when the list reaches this size.
  size_t nextSweep_ = kFirstSweep;
};

// The display properties a tween can drive, in the order of their scenario names.
enum ETweenProperty : int {
  kTweenLeft = 0,
  kTweenTop,
  kTweenAlpha,
  kTweenXScale,
  kTweenYScale,
  kTweenRotate,
  kTweenPropertyNone  // no property: a text effect without "param"
};

// "left", "top", "alpha", "xscale", "yscale", "rotate" -> 0..5; any other name -> -1.
int FindTweenProperty(std::string_view name);

// A setter that writes one property of `object` through its SetLeft ... SetRotate operations.
// It holds the object weakly: a tween never keeps a removed layer alive, and once the object is
// gone the setter does nothing. Empty for a property outside 0..5.
template <class TObject>
std::function<void(int)> MakePropertySetter(const std::shared_ptr<TObject>& object, int property) {
  std::weak_ptr<TObject> weak = object;
  auto bind = [weak](void (TObject::*set)(int)) -> std::function<void(int)> {
    return [weak, set](int value) {
      if (auto target = weak.lock()) ((*target).*set)(value);
    };
  };
  switch (property) {
    case kTweenLeft:
      return bind(&TObject::SetLeft);
    case kTweenTop:
      return bind(&TObject::SetTop);
    case kTweenAlpha:
      return bind(&TObject::SetAlpha);
    case kTweenXScale:
      return bind(&TObject::SetXScale);
    case kTweenYScale:
      return bind(&TObject::SetYScale);
    case kTweenRotate:
      return bind(&TObject::SetRotate);
  }
  return {};
}

}  // namespace sorbeth
