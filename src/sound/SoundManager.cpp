/*
 * Holds channels in a key-ordered map, prunes finished ones at the start of each Play, and
 * recomputes a player's volume whenever its channel volume or the master changes.
 */
#include "sound/SoundManager.h"

#include <algorithm>
#include <cstdint>

namespace sorbeth {

int CSoundManager::PlayerVolume(int volume) const {
  // Volumes come from scenario variables and may be anything; the product is kept in range.
  const int64_t product = static_cast<int64_t>(master_) * volume / 1000;
  return static_cast<int>(std::clamp<int64_t>(product, -1, 1001));
}

int CSoundManager::Play(const std::string& name, bool wholeBuffer, bool loop, int volume) {
  // Pruning happens even when the sound then cannot be played.
  for (auto it = channels_.begin(); it != channels_.end();) {
    it = it->second.player->IsPlaying() ? std::next(it) : channels_.erase(it);
  }
  if (!loaders_ || !players_) return 0;
  std::shared_ptr<ISound> sound;
  if (loaders_->LoadByName(sound, name)) return 0;
  std::shared_ptr<ISoundPlayer> player = players_->Create();
  if (!player || player->Prepare(sound, wholeBuffer)) return 0;
  player->SetVolume(PlayerVolume(volume));
  if (player->Play(loop)) return 0;
  // A key is taken only after Prepare and Play succeed; keys start at 1, so 0 is free to mean
  // failure.
  const int key = nextKey_++;
  channels_[key] = CChannel{std::move(sound), std::move(player), volume};
  return key;
}

void CSoundManager::Update() {
  for (auto& [key, channel] : channels_) channel.player->Update();
}

void CSoundManager::Remove(int key) {
  channels_.erase(key);
}

bool CSoundManager::IsPlaying(int key) {
  auto it = channels_.find(key);
  return it != channels_.end() && it->second.player->IsPlaying();
}

int CSoundManager::GetVolume(int key) const {
  auto it = channels_.find(key);
  return it == channels_.end() ? -1 : it->second.volume;
}

void CSoundManager::SetVolume(int key, int volume) {
  auto it = channels_.find(key);
  if (it == channels_.end()) return;
  it->second.volume = volume;
  it->second.player->SetVolume(PlayerVolume(volume));
}

void CSoundManager::SetMasterVolume(int volume) {
  master_ = volume;
  // Channels keep their own volume, so the new master is reapplied to each without losing it.
  for (auto& [key, channel] : channels_) channel.player->SetVolume(PlayerVolume(channel.volume));
}

ISoundPlayer* CSoundManager::Player(int key) const {
  auto it = channels_.find(key);
  return it == channels_.end() ? nullptr : it->second.player.get();
}

}  // namespace sorbeth
