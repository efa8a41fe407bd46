/*
 * Music is tracked by the keys current_ and previous_, effects by id in effectKeys_. Each fade is
 * a TTween<int> whose handle is kept in musicFades_ by key or effectFades_ by id, so a newer
 * command can stop it before it ends. Fade callbacks capture this, so fades are stopped before the
 * managers are replaced and before destruction.
 */
#include "sound/SoundState.h"

#include "anim/Easing.h"
#include "anim/Tween.h"

namespace sorbeth {

CSoundState::CSoundState(std::shared_ptr<CSoundLoaders> loaders,
                         std::shared_ptr<ISoundPlayerFactory> players)
    : loaders_(std::move(loaders)), players_(std::move(players)) {
  // The managers exist only once Reset has run.
  Reset();
}

CSoundState::~CSoundState() {
  // The fades refer to this object; they stop before it goes.
  StopAllFades();
}

void CSoundState::StopAllFades() {
  for (const auto& [key, tween] : musicFades_) StopTween(tween);
  for (const auto& [id, tween] : effectFades_) StopTween(tween);
  musicFades_.clear();
  effectFades_.clear();
}

void CSoundState::Reset() {
  StopAllFades();
  // The old channels stop as their players are released.
  music_ = std::make_unique<CSoundManager>(loaders_, players_);
  effects_ = std::make_unique<CSoundManager>(loaders_, players_);
  current_ = previous_ = 0;
  effectKeys_.clear();
}

TweenHandle CSoundState::FadeChannel(bool music, int key, int from, int to, int time, int ease,
                                     std::function<void()> atEnd) {
  // The setter looks up music_ or effects_ at each step, and SetVolume ignores a key that is not
  // held.
  auto tween = std::make_unique<TTween<int>>(
      [this, music, key](int volume) { (music ? music_ : effects_)->SetVolume(key, volume); }, from,
      to, time, ease);
  if (atEnd) tween->SetCompletion(std::move(atEnd));
  return RegisterTween(std::move(tween));
}

void CSoundState::StopMusicFade(int key) {
  auto it = musicFades_.find(key);
  if (it == musicFades_.end()) return;
  StopTween(it->second);
  musicFades_.erase(it);
}

void CSoundState::RemoveMusic(int key) {
  if (key == 0) return;
  // The fade is stopped before the channel goes, so its ending cannot run later.
  StopMusicFade(key);
  music_->Remove(key);
  if (current_ == key) current_ = 0;
  if (previous_ == key) previous_ = 0;
}

bool CSoundState::PlayMusic(const std::string& file, int time, int gain, bool loop) {
  RemoveMusic(previous_);
  RemoveMusic(current_);
  // With time 2000 and gain 800 the track starts at 1 and rises to 800 over 2000 ms; with time 0
  // it starts at 800.
  current_ = music_->Play(file, false, loop, time < 1 ? gain : 1);
  if (current_ == 0) return true;
  if (time > 0) {
    musicFades_[current_] = FadeChannel(true, current_, 1, gain, time, kEaseInSine, nullptr);
  }
  return false;
}

bool CSoundState::CrossfadeMusic(const std::string& file, int time, int gain, bool loop) {
  RemoveMusic(previous_);
  // The old track's fade stops where it is, so its fade-out starts from its present volume.
  StopMusicFade(current_);
  previous_ = current_;
  current_ = music_->Play(file, false, loop, time < 1 ? gain : 1);
  if (time < 1) {
    RemoveMusic(previous_);
  } else if (previous_ != 0) {
    const int old = previous_;
    musicFades_[old] =
        FadeChannel(true, old, music_->GetVolume(old), 1, time, kEaseOutSine, [this, old] {
          musicFades_.erase(old);
          RemoveMusic(old);
        });
  }
  // Reached after the old track's fade-out is set up, so that fade goes on even when the new file
  // fails.
  if (current_ == 0) return true;
  if (time > 0) {
    musicFades_[current_] = FadeChannel(true, current_, 1, gain, time, kEaseOutSine, nullptr);
  }
  return false;
}

void CSoundState::FadeMusic(int time, int gain) {
  const int key = current_;
  if (key == 0) return;
  StopMusicFade(key);
  if (time < 1) {
    music_->SetVolume(key, gain);
    return;
  }
  const int from = music_->GetVolume(key);
  // -1 means the music manager no longer holds the key.
  if (from < 0) return;
  musicFades_[key] = FadeChannel(true, key, from, gain, time, kEaseInSine, nullptr);
}

void CSoundState::StopMusic(int time) {
  // Only here is the crossfade's outgoing track also stopped; a timed stop fades just the current
  // one.
  if (time < 1) {
    RemoveMusic(previous_);
    RemoveMusic(current_);
    return;
  }
  const int key = current_;
  if (key == 0) return;
  StopMusicFade(key);
  const int from = music_->GetVolume(key);
  if (from < 0) return;
  musicFades_[key] = FadeChannel(true, key, from, 1, time, kEaseInSine, [this, key] {
    musicFades_.erase(key);
    RemoveMusic(key);
  });
}

int CSoundState::EffectKey(const std::string& id) const {
  auto it = effectKeys_.find(id);
  return it == effectKeys_.end() ? 0 : it->second;
}

bool CSoundState::IsEffectFading(const std::string& id) const {
  auto it = effectFades_.find(id);
  // A handle can stay in the map after its tween ends, so its presence alone does not mean fading.
  return it != effectFades_.end() && IsTweenRunning(it->second);
}

void CSoundState::StopEffectNow(const std::string& id) {
  auto fade = effectFades_.find(id);
  if (fade != effectFades_.end()) {
    StopTween(fade->second);
    effectFades_.erase(fade);
  }
  auto it = effectKeys_.find(id);
  if (it == effectKeys_.end()) return;
  effects_->Remove(it->second);
  effectKeys_.erase(it);
}

bool CSoundState::PlayEffect(const std::string& id, const std::string& file, int time, bool loop,
                             int gain) {
  StopEffectNow(id);
  const int key = effects_->Play(file, true, loop, time < 1 ? gain : 1);
  if (key == 0) return true;
  effectKeys_[id] = key;
  if (time > 0) effectFades_[id] = FadeChannel(false, key, 1, gain, time, kEaseInSine, nullptr);
  return false;
}

void CSoundState::StopEffect(const std::string& id, int time) {
  const int key = EffectKey(id);
  // Without a channel, a timed stop does nothing.
  if (time < 1 || key == 0) {
    if (time < 1) StopEffectNow(id);
    return;
  }
  auto fade = effectFades_.find(id);
  if (fade != effectFades_.end()) StopTween(fade->second);
  effectFades_[id] =
      FadeChannel(false, key, effects_->GetVolume(key), 1, time, kEaseInSine, [this, id, key] {
        // The id may have a newer channel by now only if a newer command cancelled this fade.
        if (EffectKey(id) == key) StopEffectNow(id);
      });
}

void CSoundState::ApplyVolumes(int musicVolume, int effectVolume, const GainLookup& gainOf) {
  // Set only on change, since SetMasterVolume resets every channel's player volume.
  if (music_->GetMasterVolume() != musicVolume) music_->SetMasterVolume(musicVolume);
  if (effects_->GetMasterVolume() != effectVolume) effects_->SetMasterVolume(effectVolume);
  for (auto it = effectKeys_.begin(); it != effectKeys_.end();) {
    const std::string& id = it->first;
    const int key = it->second;
    auto fade = effectFades_.find(id);
    if (fade != effectFades_.end()) {
      // While a fade runs it owns the volume and the entry stays; an ended fade's handle is
      // dropped and the gain variable takes over.
      if (IsTweenRunning(fade->second)) {
        ++it;
        continue;
      }
      effectFades_.erase(fade);
    }
    // A finished channel is removed and its id forgotten; erase yields the next entry.
    if (!effects_->IsPlaying(key)) {
      effects_->Remove(key);
      it = effectKeys_.erase(it);
      continue;
    }
    if (gainOf) {
      const std::optional<int> gain = gainOf(id);
      if (gain && *gain != effects_->GetVolume(key)) effects_->SetVolume(key, *gain);
    }
    ++it;
  }
}

bool CSoundState::IsEffectPlaying(const std::string& id) {
  const int key = EffectKey(id);
  return key != 0 && effects_->IsPlaying(key);
}

std::vector<CSoundState::CEffectChannel> CSoundState::EffectChannels() {
  std::vector<CEffectChannel> channels;
  for (const auto& [id, key] : effectKeys_) {
    // The map's order gives the ids in ascending order; a finished channel stays listed until
    // ApplyVolumes forgets it.
    channels.push_back({id, effects_->IsPlaying(key), effects_->GetVolume(key)});
  }
  return channels;
}

}  // namespace sorbeth
