#include "anim/TweenBinding.h"

#include <algorithm>
#include <array>

namespace sorbeth {

void CTweenBinding::AddTween(TweenHandle handle) {
  if (handle == 0) return;
  // Handles of tweens that ended by themselves are dropped here, so a layer tweened again and
  // again keeps a short list. The list is swept only once it has doubled since the last sweep:
  // sweeping on every add would make starting n tweens on one owner cost n * n lookups.
  if (handles_.size() >= nextSweep_) {
    for (auto it = handles_.begin(); it != handles_.end();) {
      it = registry_->IsRunning(*it) ? std::next(it) : handles_.erase(it);
    }
    nextSweep_ = std::max(kFirstSweep, 2 * handles_.size());
  }
  handles_.insert(handles_.end(), handle);
}

bool CTweenBinding::IsBusy() const {
  for (TweenHandle handle : handles_) {
    if (registry_->IsRunning(handle)) return true;
  }
  return false;
}

void CTweenBinding::StopTweens() {
  std::set<TweenHandle> handles = std::move(handles_);
  handles_.clear();
  nextSweep_ = kFirstSweep;
  for (TweenHandle handle : handles) registry_->Stop(handle);
}

void CTweenBinding::FinishTweens() {
  // The handles leave the binding first: a completion action may destroy its owner, or bind
  // new tweens that must not be finished here.
  std::set<TweenHandle> handles = std::move(handles_);
  handles_.clear();
  nextSweep_ = kFirstSweep;
  CTweenRegistry* registry = registry_;
  for (TweenHandle handle : handles) registry->Finish(handle);
}

int FindTweenProperty(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kNames = {"left",   "top",    "alpha",
                                                             "xscale", "yscale", "rotate"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace sorbeth
