// A set of playing channels under one master volume: the engine has one for music and one for
// effects and voices. A channel is a decoded sound with the player that plays it and its own
// volume; it is known by a key that is never given out twice. A channel lives from Play until it
// is removed or found finished by a later Play (the engine's frame also drops finished effects).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "platform/SoundPlayer.h"
#include "sound/SoundLoaders.h"

namespace sorbeth {

class CSoundManager {
 public:
  CSoundManager(std::shared_ptr<CSoundLoaders> loaders,
                std::shared_ptr<ISoundPlayerFactory> players)
      : loaders_(std::move(loaders)), players_(std::move(players)) {}

  // Drops the finished channels, then plays the sound `name` (found as CSoundLoaders does) at
  // master x `volume` / 1000, decoded whole or streamed, looping or once. The new channel's key,
  // or 0 when the sound cannot be found, decoded or played.
  int Play(const std::string& name, bool wholeBuffer, bool loop, int volume);
  // Refills the streaming players.
  void Update();
  // Drops the channel; its player stops as it is released.
  void Remove(int key);
  // False for a key that is not held.
  bool IsPlaying(int key);
  // The channel's own volume; -1 for a key that is not held.
  int GetVolume(int key) const;
  // Sets the channel's own volume; its player plays at master x volume / 1000.
  void SetVolume(int key, int volume);
  int GetMasterVolume() const { return master_; }
  // Applies the new master volume to every channel.
  void SetMasterVolume(int volume);
  size_t Count() const { return channels_.size(); }
  // The channel's player (null for a key that is not held).
  ISoundPlayer* Player(int key) const;

 private:
  struct CChannel {
    std::shared_ptr<ISound> sound;
    std::shared_ptr<ISoundPlayer> player;
    int volume = 1000;
  };

  int PlayerVolume(int volume) const;

  std::shared_ptr<CSoundLoaders> loaders_;
  std::shared_ptr<ISoundPlayerFactory> players_;
  std::map<int, CChannel> channels_;
  int nextKey_ = 1;
  int master_ = 1000;
};

}  // namespace sorbeth
