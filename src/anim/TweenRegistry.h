// The process-wide tween registry: every running tween, advanced once per frame.
//
// Registering hands the tween over to the registry; it is destroyed in the update in which it
// reports finished, or at shutdown. Handles count up from 1 and stay valid as lookup keys after
// their tween is gone (lookups then find nothing), so 0 can mean "no tween".
//
// Completion actions run inside Update and may register, finish or stop tweens: tweens
// registered during an update wait in a pending map and run from the next frame.
#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "anim/Tween.h"

namespace sorbeth {

using TweenHandle = int;

class CTweenRegistry {
 public:
  CTweenRegistry() = default;
  ~CTweenRegistry();
  CTweenRegistry(const CTweenRegistry&) = delete;
  CTweenRegistry& operator=(const CTweenRegistry&) = delete;

  // The registry the engine uses; it lives until the process ends, its tweens until
  // ReleaseTweens.
  static CTweenRegistry& Instance();

  // Takes ownership of `tween`; a null tween gets handle 0 and is not registered.
  TweenHandle Register(std::unique_ptr<ITween> tween);
  // Advances every registered tween to `now` (ms) in handle order, then destroys the finished
  // ones and admits the tweens registered meanwhile.
  void Update(unsigned now);

  // A tween is running from its registration until the update that destroys it.
  bool IsRunning(TweenHandle handle) const;
  void Finish(TweenHandle handle);
  void Stop(TweenHandle handle);

  // Destroys every tween still registered, without completion actions (shutdown). Reached from a
  // completion action, it stops them all and the next update destroys them.
  void Clear();
  size_t Count() const;

 private:
  ITween* Find(TweenHandle handle) const;

  std::map<TweenHandle, std::unique_ptr<ITween>> tweens_;
  std::map<TweenHandle, std::unique_ptr<ITween>> pending_;
  TweenHandle lastHandle_ = 0;
  bool updating_ = false;
};

// The engine's entry points, all on CTweenRegistry::Instance().
TweenHandle RegisterTween(std::unique_ptr<ITween> tween);
// Once per frame, before the engine's frame update, with the frame time in ms.
void UpdateTweens(unsigned now);
bool IsTweenRunning(TweenHandle handle);
void FinishTween(TweenHandle handle);
void StopTween(TweenHandle handle);
// At shutdown, after the engine is gone.
void ReleaseTweens();

}  // namespace sorbeth
