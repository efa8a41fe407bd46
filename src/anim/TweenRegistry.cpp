#include "anim/TweenRegistry.h"

#include <limits>
#include <vector>

namespace sorbeth {

CTweenRegistry::~CTweenRegistry() {
  Clear();
}

CTweenRegistry& CTweenRegistry::Instance() {
  static CTweenRegistry registry;
  return registry;
}

TweenHandle CTweenRegistry::Register(std::unique_ptr<ITween> tween) {
  if (!tween) return 0;
  // Wrapping after two thousand million registrations beats an overflow; an old handle that
  // is still in use is skipped.
  do {
    lastHandle_ = lastHandle_ == std::numeric_limits<TweenHandle>::max() ? 1 : lastHandle_ + 1;
  } while (tweens_.count(lastHandle_) != 0 || pending_.count(lastHandle_) != 0);
  auto& target = updating_ ? pending_ : tweens_;
  target.emplace(lastHandle_, std::move(tween));
  return lastHandle_;
}

void CTweenRegistry::Update(unsigned now) {
  if (updating_) return;
  updating_ = true;
  std::vector<TweenHandle> finished;
  // Completion actions may look tweens up, finish or stop them, but never change this map:
  // registrations go to the pending map and destroyed tweens leave an empty entry.
  for (auto& [handle, tween] : tweens_) {
    if (tween && tween->Update(now)) {
      std::unique_ptr<ITween> done = std::move(tween);
      done.reset();
      finished.push_back(handle);
    }
  }
  updating_ = false;
  for (TweenHandle handle : finished) tweens_.erase(handle);
  for (auto& [handle, tween] : pending_) tweens_[handle] = std::move(tween);
  pending_.clear();
}

ITween* CTweenRegistry::Find(TweenHandle handle) const {
  auto it = tweens_.find(handle);
  if (it != tweens_.end()) return it->second.get();
  it = pending_.find(handle);
  if (it != pending_.end()) return it->second.get();
  return nullptr;
}

bool CTweenRegistry::IsRunning(TweenHandle handle) const {
  return Find(handle) != nullptr;
}

void CTweenRegistry::Finish(TweenHandle handle) {
  if (ITween* tween = Find(handle)) tween->Finish();
}

void CTweenRegistry::Stop(TweenHandle handle) {
  if (ITween* tween = Find(handle)) tween->Stop();
}

void CTweenRegistry::Clear() {
  if (updating_) {
    // Not while the maps are being walked: stopped tweens leave at the next update instead.
    for (auto& entry : tweens_) {
      if (entry.second) entry.second->Stop();
    }
    for (auto& entry : pending_) entry.second->Stop();
    return;
  }
  // A tween's destruction may release objects that look tweens up again; the maps are emptied
  // before any tween is destroyed.
  while (!tweens_.empty() || !pending_.empty()) {
    auto tweens = std::move(tweens_);
    auto pending = std::move(pending_);
    tweens_.clear();
    pending_.clear();
  }
}

size_t CTweenRegistry::Count() const {
  size_t count = pending_.size();
  for (const auto& entry : tweens_) {
    if (entry.second) ++count;
  }
  return count;
}

TweenHandle RegisterTween(std::unique_ptr<ITween> tween) {
  return CTweenRegistry::Instance().Register(std::move(tween));
}

void UpdateTweens(unsigned now) {
  CTweenRegistry::Instance().Update(now);
}

bool IsTweenRunning(TweenHandle handle) {
  return CTweenRegistry::Instance().IsRunning(handle);
}

void FinishTween(TweenHandle handle) {
  CTweenRegistry::Instance().Finish(handle);
}

void StopTween(TweenHandle handle) {
  CTweenRegistry::Instance().Stop(handle);
}

void ReleaseTweens() {
  CTweenRegistry::Instance().Clear();
}

}  // namespace sorbeth
