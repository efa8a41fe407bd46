// Sound output on OpenAL Soft. Each player (`CAlSound`, in the source file) is one OpenAL source:
// a sound decoded whole goes into one static buffer; a streaming sound goes through a queue of
// short buffers, two halves' worth, that Update refills from the frame loop as they play (OpenAL's
// own mixer thread does the output; no thread of ours). Volumes become AL_GAIN through the
// attenuation rule, so a volume sounds as loud as scenarios were tuned for.
//
// Every sound is played in stereo at unity through OpenAL's direct-channel mode: a mono sound is
// doubled into both channels on the way in, so that it is as loud on each speaker as its samples
// say, rather than panned to the centre at a lower level.
//
// The device is opened with the first player. On a machine without a sound device the factory says
// so once in the log and makes the silent players of platform/headless/ instead, which keep time on
// the clock, so that the game plays on unchanged.
//
// OpenAL's loopback device (ALC_SOFT_loopback) renders on demand instead of to a device: tests use
// it to check what the players output, sample by sample.
#pragma once

#include <memory>

#include "platform/Clock.h"
#include "platform/SoundPlayer.h"

namespace sorbeth {

class CAlDevice;

class CAlSoundFactory : public ISoundPlayerFactory {
 public:
  // Players on the default device; silent players on `clock` when there is none.
  explicit CAlSoundFactory(std::shared_ptr<IClock> clock);
  ~CAlSoundFactory() override;

  // A factory whose players mix into OpenAL's loopback device, rendered by RenderLoopback as
  // interleaved stereo float samples at `rate`. Null when the loopback device is not available.
  static std::unique_ptr<CAlSoundFactory> CreateLoopback(int rate);
  // Mixes the next `frames` sample frames of every playing player into `out` (2 x `frames`
  // floats). True on failure (not a loopback factory).
  bool RenderLoopback(float* out, int frames);

  std::unique_ptr<ISoundPlayer> Create() override;
  // Whether players output to a device (false: silent players, or no player made yet).
  bool HasDevice() const { return device_ != nullptr; }

 private:
  CAlSoundFactory() = default;

  std::shared_ptr<IClock> clock_;
  std::shared_ptr<CAlDevice> device_;
  bool opened_ = false;  // the device was looked for
};

}  // namespace sorbeth
