// Sound output: one playback voice per ISoundPlayer, made by the back end's ISoundPlayerFactory.
//
// A player plays PCM that it pulls from an ISoundStream, either decoded whole into one buffer
// (effects and voices) or streamed through a ring of buffers that Update refills from the frame
// loop (music). No thread of the engine's is involved: a streaming player must be updated once per
// frame, and its buffered time (two halves of the half-buffer length) must outlast the longest
// frame. Volumes are on the engine's 0-1000 scale; SoundFormat.h turns them into decibels.
//
// Back ends: OpenAL Soft (platform/openal/), and the silent player that keeps time on a clock
// (platform/headless/), used by the headless runtime and on machines without a sound device.
#pragma once

#include <cstdint>
#include <memory>

namespace sorbeth {

// A source of PCM: signed 16-bit little-endian or unsigned 8-bit samples, channels interleaved.
class ISoundStream {
 public:
  virtual ~ISoundStream() = default;
  // Reads up to `bytes` bytes (a whole number of sample frames when `bytes` is one). Returns the
  // bytes read, fewer than asked only at the end of the sound; -1 on a decoding error; -2 when no
  // data is ready yet (try again later).
  virtual int Read(void* buffer, int bytes) = 0;
  // Starts reading again from the beginning of the part that loops.
  virtual void Rewind() = 0;
  virtual int GetRate() const = 0;      // sample frames per second
  virtual int GetBits() const = 0;      // bits per sample: 8 or 16
  virtual int GetChannels() const = 0;  // 1 or 2
  // PCM bytes of the whole sound (of its first file when it continues into a loop file).
  virtual int64_t GetTotalBytes() const = 0;
};

class ISoundPlayer {
 public:
  // The half-buffer length of a streaming player unless PrepareBuffered says otherwise.
  static constexpr int kDefaultHalfBufferMs = 5000;

  virtual ~ISoundPlayer() = default;

  // PrepareBuffered with the default half-buffer length.
  bool Prepare(std::shared_ptr<ISoundStream> sound, bool wholeBuffer) {
    return PrepareBuffered(std::move(sound), wholeBuffer, kDefaultHalfBufferMs);
  }
  // Drops the sound and every output resource; the player then reads as not playing and Play
  // fails until it is prepared again.
  virtual void Release() = 0;
  // Streaming only: refills the buffers that have played. Never blocks.
  virtual void Update() = 0;
  // Plays from the start of the sound, looping when `loop`. True on failure.
  virtual bool Play(bool loop) = 0;
  virtual void Stop() = 0;
  // False once a sound played once has been heard to its end, after Stop, and after a failure.
  virtual bool IsPlaying() = 0;
  // The sample frames heard since Play: the clock that a movie's pictures follow. -1 when the
  // player does not play or its output cannot tell.
  virtual int64_t GetPlayedFrames() { return -1; }
  virtual int GetVolume() const = 0;
  // Clamped to 0-1000; applied through the attenuation rule of SoundFormat.h.
  virtual void SetVolume(int volume) = 0;
  // Takes `sound` for playing: decoded whole into one buffer (`wholeBuffer`), or streamed through
  // two halves of `halfBufferMs` milliseconds each. True on failure (a format the output cannot
  // play, or an output error).
  virtual bool PrepareBuffered(std::shared_ptr<ISoundStream> sound, bool wholeBuffer,
                               int halfBufferMs) = 0;
};

class ISoundPlayerFactory {
 public:
  virtual ~ISoundPlayerFactory() = default;
  // A new player; never null (a back end that cannot output sound makes silent players).
  virtual std::unique_ptr<ISoundPlayer> Create() = 0;
};

}  // namespace sorbeth
