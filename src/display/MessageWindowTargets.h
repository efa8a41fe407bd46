// The message windows as targets of the layer tags: `lyprop`, `lytween`, `lytweendel` and
// `/tweenset` address a message window by "~" and its name. The message layers implement this;
// without them no "~" name is found.
#pragma once

#include <memory>
#include <string>

#include "anim/TweenBinding.h"
#include "display/DisplayObject.h"

namespace sorbeth {

// A message window as the target of layer tweens: its display object and the tweens bound to it.
struct CMessageWindowTweenTarget {
  std::shared_ptr<IDisplayObject> object;
  CTweenBinding* tweens = nullptr;
};

class IMessageWindowTargets {
 public:
  virtual ~IMessageWindowTargets() = default;
  // The display object of the message window `name` (for `lyprop`), or null.
  virtual IDisplayObject* FindMessageWindow(const std::string& name) = 0;
  // The message window `name` as a tween target; an empty object when there is no such window.
  virtual CMessageWindowTweenTarget FindMessageWindowTweenTarget(const std::string& name) = 0;
};

}  // namespace sorbeth
