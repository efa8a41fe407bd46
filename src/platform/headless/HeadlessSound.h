// The silent sound output: players that output nothing but keep time on a clock, so that a sound
// "plays" exactly as long as it would be heard. The headless runtime uses it on its virtual clock,
// which makes every timing that depends on a sound (an auto-mode wait on a voice, an effect that
// ends) repeatable; the OpenAL back end falls back to it on a machine without a sound device.
//
// A streaming player pulls its sound at the rate it would be heard (in Update and IsPlaying), so
// that a sound that continues into a loop file, ends early or fails to decode behaves as it would
// on a device. A sound decoded whole is read once, on its first Play, for its length.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/SoundPlayer.h"

namespace sorbeth {

class CHeadlessSound : public ISoundPlayer {
 public:
  explicit CHeadlessSound(std::shared_ptr<IClock> clock) : clock_(std::move(clock)) {}

  bool PrepareBuffered(std::shared_ptr<ISoundStream> sound, bool wholeBuffer,
                       int halfBufferMs) override;
  void Release() override;
  void Update() override { Advance(); }
  bool Play(bool loop) override;
  void Stop() override { state_ = kStopped; }
  bool IsPlaying() override;
  int64_t GetPlayedFrames() override;
  int GetVolume() const override { return volume_; }
  void SetVolume(int volume) override;

 private:
  enum State { kStopped, kPlayingOnce, kPlayingLooped };

  // Moves the play position to the clock's time: reads the stream up to it, and stops at the end.
  void Advance();
  // The bytes that play from the start of Play to now.
  int64_t BytesPlayed() const;

  std::shared_ptr<IClock> clock_;
  std::shared_ptr<ISoundStream> sound_;
  bool whole_ = false;
  int64_t wholeBytes_ = -1;  // length of a whole-buffer sound, measured on its first Play
  int64_t bytesPerSecond_ = 0;
  int frameBytes_ = 0;
  State state_ = kStopped;
  uint32_t start_ = 0;
  int64_t consumed_ = 0;  // streaming: bytes read from the sound since Play
  bool ended_ = false;    // streaming: the sound has no more bytes (played once)
  bool loop_ = false;
  int volume_ = 1000;
  std::vector<uint8_t> scratch_;
};

class CHeadlessSoundFactory : public ISoundPlayerFactory {
 public:
  explicit CHeadlessSoundFactory(std::shared_ptr<IClock> clock) : clock_(std::move(clock)) {}
  std::unique_ptr<ISoundPlayer> Create() override {
    return std::make_unique<CHeadlessSound>(clock_);
  }

 private:
  std::shared_ptr<IClock> clock_;
};

}  // namespace sorbeth
