// The engine's sounds: one music track at a time (two during a crossfade) and any number of
// effects and voices, each under an effect id, with their volume fades.
//
// Fades are tweens of a channel's volume: "easein_sine", except the two fades of a crossfade,
// which use "easeout_sine". A fade that ends a channel fades it to 1, not to silence, and then
// removes it. A newer command for the same music or effect id cancels that channel's fade where it
// is: its end value is not applied and its ending (such as removing the channel) does not happen,
// so that a fade started during a fade-out keeps the music playing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anim/TweenRegistry.h"
#include "sound/SoundManager.h"

namespace sorbeth {

class CSoundState {
 public:
  struct CEffectChannel {
    std::string id;
    bool playing = false;
    int gain = 0;  // the channel's own volume
  };
  // The gain variable of an effect id, when it exists.
  using GainLookup = std::function<std::optional<int>(const std::string& id)>;

  CSoundState(std::shared_ptr<CSoundLoaders> loaders, std::shared_ptr<ISoundPlayerFactory> players);
  ~CSoundState();
  CSoundState(const CSoundState&) = delete;
  CSoundState& operator=(const CSoundState&) = delete;

  // Stops every sound and every fade and starts over with new, empty managers.
  void Reset();

  // Stops the music (current and previous, with their fades) and plays `file` streamed, at
  // `gain`, or rising from 1 to `gain` over `time` ms. True when the file cannot be played.
  bool PlayMusic(const std::string& file, int time, int gain, bool loop);
  // The current music fades out over `time` ms while `file` fades in to `gain` (at once when
  // `time` < 1). True when the new file cannot be played (the old one still fades out).
  bool CrossfadeMusic(const std::string& file, int time, int gain, bool loop);
  // The current music's volume goes to `gain`, at once or over `time` ms.
  void FadeMusic(int time, int gain);
  // Stops the music at once (`time` < 1), or fades the current track out over `time` ms.
  void StopMusic(int time);

  // Stops the channel of effect id `id` and cancels its fade.
  void StopEffectNow(const std::string& id);
  // Replaces the effect of `id` by `file`, decoded whole, at `gain` or rising from 1 to `gain`
  // over `time` ms. True when the file cannot be played.
  bool PlayEffect(const std::string& id, const std::string& file, int time, bool loop, int gain);
  // Stops the effect of `id` at once (`time` < 1), or fades it out over `time` ms.
  void StopEffect(const std::string& id, int time);

  // Per frame: the music's streaming refills.
  void Update() { music_->Update(); }
  // Per frame: the master volumes, and each effect's gain variable (unless a fade drives it);
  // effects that have stopped playing are forgotten.
  void ApplyVolumes(int musicVolume, int effectVolume, const GainLookup& gainOf);

  bool IsMusicPlaying() { return current_ != 0 && music_->IsPlaying(current_); }
  // True when the effect id has a channel and it plays.
  bool IsEffectPlaying(const std::string& id);
  // Every effect id with a channel, in ascending byte order of the ids.
  std::vector<CEffectChannel> EffectChannels();

  CSoundManager& Music() { return *music_; }
  CSoundManager& Effects() { return *effects_; }
  int CurrentMusic() const { return current_; }
  int PreviousMusic() const { return previous_; }
  // The channel key of an effect id, 0 when it has none.
  int EffectKey(const std::string& id) const;
  bool IsEffectFading(const std::string& id) const;

 private:
  // A fade of a channel's volume over `time` ms; with `removeAtEnd`, the channel goes when it
  // ends. Replaces the channel's earlier fade.
  TweenHandle FadeChannel(bool music, int key, int from, int to, int time, int ease,
                          std::function<void()> atEnd);
  void StopMusicFade(int key);
  void RemoveMusic(int key);
  void StopAllFades();

  std::shared_ptr<CSoundLoaders> loaders_;
  std::shared_ptr<ISoundPlayerFactory> players_;
  std::unique_ptr<CSoundManager> music_;
  std::unique_ptr<CSoundManager> effects_;
  int current_ = 0;
  int previous_ = 0;                       // the track fading out in a crossfade
  std::map<int, TweenHandle> musicFades_;  // channel key -> its fade
  std::map<std::string, int> effectKeys_;
  std::map<std::string, TweenHandle> effectFades_;
};

}  // namespace sorbeth
