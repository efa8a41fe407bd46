// Facts of PCM output shared by the sound back ends: which formats they play, how many bytes a
// stretch of time takes, and the volume model: the engine's 0-1000 scale turned into an
// attenuation in hundredths of a decibel (the unit scenarios were tuned against), and that into a
// linear gain.
#pragma once

#include <cstdint>

namespace sorbeth {

constexpr int kSilentAttenuation = -10000;

// 0 at 1000 and above; 20 x log10(volume / 1000) x 100 truncated toward zero in between;
// kSilentAttenuation at 0 and below.
int VolumeToAttenuation(int volume);
// The linear amplitude factor of an attenuation: 10^(hundredths / 2000), and exactly 0 for
// kSilentAttenuation (or less), which means silence.
float AttenuationToGain(int hundredthsOfDecibel);

// Sample rates outside this range are refused: they are no real recording, and buffer sizes are
// computed from them.
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 384000;

// Mono or stereo, 8 or 16 bits, a rate in the range above.
bool IsPlayableFormat(int rate, int channels, int bits);

// The most PCM a sound decoded whole may take (about 25 minutes of 44.1 kHz stereo): effects and
// voices are short, and a file that claims more is not trusted with that much memory.
constexpr int64_t kMaxWholeSoundBytes = int64_t{256} << 20;

// The bytes of PCM that `milliseconds` of a sound take, rounded down to whole sample frames.
int64_t PcmBytesForMilliseconds(int64_t milliseconds, int rate, int channels, int bits);

}  // namespace sorbeth
