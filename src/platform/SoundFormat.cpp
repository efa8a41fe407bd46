/*
 * Maps engine volumes to attenuations and attenuations to gains, and checks and sizes PCM; volume
 * 500 gives 20 x log10(0.5) x 100 = -602.06, truncated to -602.
 */
#include "platform/SoundFormat.h"

#include <cmath>

namespace sorbeth {

int VolumeToAttenuation(int volume) {
  if (volume >= 1000) return 0;
  if (volume <= 0) return kSilentAttenuation;
  // Evaluated in the written order, so that every volume lands on the same hundredth.
  return static_cast<int>(20.0 * std::log10(volume / 1000.0) * 100.0);
}

float AttenuationToGain(int hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= kSilentAttenuation) return 0.0f;
  if (hundredthsOfDecibel >= 0) return 1.0f;
  // For example, -600 hundredths gives 10^(-0.3), a gain of about 0.5.
  return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

bool IsPlayableFormat(int rate, int channels, int bits) {
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= kMinSoundRate &&
         rate <= kMaxSoundRate;
}

int64_t PcmBytesForMilliseconds(int64_t milliseconds, int rate, int channels, int bits) {
  const int64_t frameBytes = static_cast<int64_t>(channels) * (bits / 8);
  if (milliseconds <= 0 || rate <= 0 || frameBytes <= 0) return 0;
  // Dividing by 1000 before multiplying by the frame size drops partial frames: 10 ms at 22050 Hz
  // stereo 16-bit is 220 frames, 880 bytes.
  return milliseconds * rate / 1000 * frameBytes;
}

}  // namespace sorbeth
