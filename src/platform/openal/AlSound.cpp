#include "platform/openal/AlSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "base/Log.h"
#include "platform/SoundFormat.h"
#include "platform/headless/HeadlessSound.h"

namespace sorbeth {

namespace {

// A streaming player's ring is cut into buffers of this length, so that one refill decodes only a
// little and the work spreads over the frames.
constexpr int kChunkMilliseconds = 100;
// At most this many buffers are refilled in one update (the ring's second half fills over the
// frames after Play; afterwards about one buffer plays out every few frames).
constexpr int kMaxChunksPerUpdate = 4;
constexpr int kMinHalfBufferMs = 20;
constexpr int kMaxHalfBufferMs = 60000;
constexpr int kWholeReadStep = 1 << 20;

constexpr const char* kNoDeviceMessage = "サウンドデバイスを開けません。音を出さずに続けます。";

}  // namespace

// One OpenAL device with its context. Several can exist at once (a test's loopback device beside
// an engine's), so every call into OpenAL makes its own context current first.
class CAlDevice {
 public:
  static std::shared_ptr<CAlDevice> OpenDefault() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    auto opened = std::shared_ptr<CAlDevice>(new CAlDevice());
    if (opened->Init(device, nullptr)) return nullptr;
    return opened;
  }

  static std::shared_ptr<CAlDevice> OpenLoopback(int rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) return nullptr;
    ALCdevice* device = open(nullptr);
    if (!device) return nullptr;
    auto opened = std::shared_ptr<CAlDevice>(new CAlDevice());
    opened->render_ =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
    // Plain stereo float: no head-related filtering and no limiter between the mix and the test.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 rate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    if (opened->Init(device, attributes) || !opened->render_) return nullptr;
    return opened;
  }

  ~CAlDevice() {
    if (context_) {
      if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }

  void MakeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }
  bool DirectChannels() const { return directChannels_; }

  bool Render(float* out, int frames) {
    if (!render_ || frames < 0) return true;
    MakeCurrent();
    render_(device_, out, frames);
    return false;
  }

 private:
  CAlDevice() = default;

  bool Init(ALCdevice* device, const ALCint* attributes) {
    device_ = device;
    context_ = alcCreateContext(device, attributes);
    if (!context_) return true;
    MakeCurrent();
    // Sounds are not placed in space: no distance attenuation, no panning.
    alDistanceModel(AL_NONE);
    directChannels_ = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    return false;
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  bool directChannels_ = false;
};

// One OpenAL source with its buffers.
class CAlSound : public ISoundPlayer {
 public:
  explicit CAlSound(std::shared_ptr<CAlDevice> device) : device_(std::move(device)) {}
  ~CAlSound() override { Release(); }

  bool PrepareBuffered(std::shared_ptr<ISoundStream> sound, bool wholeBuffer,
                       int halfBufferMs) override;
  void Release() override;
  void Update() override;
  bool Play(bool loop) override;
  void Stop() override;
  bool IsPlaying() override;
  int64_t GetPlayedFrames() override;
  int GetVolume() const override { return volume_; }
  void SetVolume(int volume) override;

 private:
  enum State { kStopped, kPlayingOnce, kPlayingLooped };

  // A failed OpenAL call releases the player; returns true.
  bool Fail() {
    Release();
    return true;
  }
  static bool HadError() { return alGetError() != AL_NO_ERROR; }
  void ApplyGain() { alSourcef(source_, AL_GAIN, AttenuationToGain(VolumeToAttenuation(volume_))); }
  // Decodes the whole sound into pcm_; -1 on a decoding error, else the bytes decoded.
  int64_t DecodeWhole();
  // Reads the next buffer's worth of a streaming sound into pcm_, starting over at the end when
  // looping; -1 on a decoding error, else the bytes read (0 at the end).
  int ReadChunk();
  // Fills a free buffer from the sound and queues it: 1 queued, 0 nothing left now, -1 failure.
  int QueueNext();
  // Hands `bytes` of PCM to `buffer`, doubling a mono sound into stereo.
  void Upload(ALuint buffer, const uint8_t* data, size_t bytes);

  std::shared_ptr<CAlDevice> device_;
  std::shared_ptr<ISoundStream> sound_;
  ALuint source_ = 0;
  std::vector<ALuint> buffers_;
  std::vector<ALuint> free_;  // streaming: buffers not in the source's queue
  std::deque<int64_t> queuedFrames_;  // streaming: sample frames of each queued buffer, in order
  int64_t playedFrames_ = 0;          // streaming: sample frames of the buffers taken off the queue
  bool whole_ = false;
  int64_t wholeBytes_ = -1;  // decoded on the first Play
  int rate_ = 0;
  int channels_ = 0;
  int bits_ = 0;
  int frameBytes_ = 0;
  int chunkBytes_ = 0;
  int halfChunks_ = 0;
  State state_ = kStopped;
  bool loop_ = false;
  bool ended_ = false;    // streaming: the sound has given its last byte
  bool rewound_ = false;  // streaming: the last thing done was starting the sound over
  int volume_ = 1000;
  std::vector<uint8_t> pcm_;
  std::vector<uint8_t> stereo_;
};

bool CAlSound::PrepareBuffered(std::shared_ptr<ISoundStream> sound, bool wholeBuffer,
                               int halfBufferMs) {
  Release();
  if (!sound || !IsPlayableFormat(sound->GetRate(), sound->GetChannels(), sound->GetBits())) {
    return true;
  }
  device_->MakeCurrent();
  alGetError();
  alGenSources(1, &source_);
  if (HadError()) {
    source_ = 0;
    return true;
  }
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
  if (device_->DirectChannels()) alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);

  rate_ = sound->GetRate();
  channels_ = sound->GetChannels();
  bits_ = sound->GetBits();
  frameBytes_ = channels_ * bits_ / 8;
  whole_ = wholeBuffer;
  wholeBytes_ = -1;
  int count = 1;
  if (!whole_) {
    const int halfMs = std::clamp(halfBufferMs, kMinHalfBufferMs, kMaxHalfBufferMs);
    halfChunks_ = (halfMs + kChunkMilliseconds - 1) / kChunkMilliseconds;
    const int64_t halfBytes = PcmBytesForMilliseconds(halfMs, rate_, channels_, bits_);
    chunkBytes_ = static_cast<int>(halfBytes / halfChunks_);
    chunkBytes_ = std::max(frameBytes_, chunkBytes_ - chunkBytes_ % frameBytes_);
    count = 2 * halfChunks_;
    pcm_.assign(static_cast<size_t>(chunkBytes_), 0);
  }
  buffers_.assign(static_cast<size_t>(count), 0);
  alGenBuffers(count, buffers_.data());
  if (HadError()) {
    buffers_.clear();
    return Fail();
  }
  sound_ = std::move(sound);
  ApplyGain();
  return HadError() && Fail();
}

void CAlSound::Release() {
  if (source_ || !buffers_.empty()) {
    device_->MakeCurrent();
    if (source_) {
      alSourceStop(source_);
      alSourcei(source_, AL_BUFFER, 0);
      alDeleteSources(1, &source_);
    }
    if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    alGetError();
  }
  source_ = 0;
  buffers_.clear();
  free_.clear();
  queuedFrames_.clear();
  sound_.reset();
  state_ = kStopped;
  pcm_.clear();
  pcm_.shrink_to_fit();
  stereo_.clear();
  stereo_.shrink_to_fit();
}

int64_t CAlSound::DecodeWhole() {
  const int64_t limit = std::min(sound_->GetTotalBytes(), kMaxWholeSoundBytes);
  pcm_.clear();
  int64_t size = 0;
  // The buffer grows with what actually decodes, never to a size a damaged file merely claims.
  while (size < limit) {
    const int want = static_cast<int>(std::min<int64_t>(limit - size, kWholeReadStep));
    pcm_.resize(static_cast<size_t>(size + want));
    const int n = sound_->Read(pcm_.data() + size, want);
    if (n == -1) return -1;
    if (n <= 0) break;
    size += n;
    if (n < want) break;
  }
  size -= size % frameBytes_;
  pcm_.resize(static_cast<size_t>(size));
  return size;
}

int CAlSound::ReadChunk() {
  int got = 0;
  while (got < chunkBytes_ && !ended_) {
    const int want = chunkBytes_ - got;
    const int n = sound_->Read(pcm_.data() + got, want);
    if (n == -1) return -1;
    if (n == -2) break;  // nothing ready yet: the next update tries again
    got += n;
    if (n > 0) rewound_ = false;
    if (n == want) break;
    // The end of the sound: a looping one starts over, unless it has nothing to play at all.
    if (!loop_ || (n == 0 && rewound_)) {
      ended_ = true;
    } else {
      sound_->Rewind();
      rewound_ = true;
    }
  }
  return got - got % frameBytes_;
}

void CAlSound::Upload(ALuint buffer, const uint8_t* data, size_t bytes) {
  const ALenum format = bits_ == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
  if (channels_ == 2) {
    alBufferData(buffer, format, data, static_cast<ALsizei>(bytes), rate_);
    return;
  }
  const size_t sampleBytes = static_cast<size_t>(bits_ / 8);
  stereo_.resize(bytes * 2);
  uint8_t* out = stereo_.data();
  for (size_t i = 0; i < bytes; i += sampleBytes) {
    for (int copy = 0; copy < 2; ++copy) {
      for (size_t b = 0; b < sampleBytes; ++b) *out++ = data[i + b];
    }
  }
  alBufferData(buffer, format, stereo_.data(), static_cast<ALsizei>(stereo_.size()), rate_);
}

int CAlSound::QueueNext() {
  if (free_.empty() || ended_) return 0;
  const int got = ReadChunk();
  if (got < 0) return -1;
  if (got == 0) return 0;
  const ALuint buffer = free_.back();
  free_.pop_back();
  Upload(buffer, pcm_.data(), static_cast<size_t>(got));
  alSourceQueueBuffers(source_, 1, &buffer);
  queuedFrames_.push_back(got / frameBytes_);
  return HadError() ? -1 : 1;
}

bool CAlSound::Play(bool loop) {
  if (!source_) return true;
  Stop();
  device_->MakeCurrent();
  sound_->Rewind();
  loop_ = loop;
  ended_ = false;
  rewound_ = false;
  queuedFrames_.clear();
  playedFrames_ = 0;
  if (whole_) {
    if (wholeBytes_ < 0) {
      wholeBytes_ = DecodeWhole();
      if (wholeBytes_ < 0) return Fail();
      if (wholeBytes_ > 0) Upload(buffers_[0], pcm_.data(), pcm_.size());
      pcm_.clear();
      pcm_.shrink_to_fit();
      stereo_.clear();
      stereo_.shrink_to_fit();
      if (HadError()) return Fail();
    }
    // A sound without a single sample frame has been heard at once.
    if (wholeBytes_ == 0) return false;
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffers_[0]));
    alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  } else {
    alSourcei(source_, AL_LOOPING, AL_FALSE);
    free_ = buffers_;
    int queued = 0;
    for (int i = 0; i < halfChunks_; ++i) {
      const int result = QueueNext();
      if (result < 0) return Fail();
      if (result == 0) break;
      ++queued;
    }
    if (queued == 0) return false;
  }
  alSourcePlay(source_);
  if (HadError()) return Fail();
  state_ = loop ? kPlayingLooped : kPlayingOnce;
  return false;
}

void CAlSound::Stop() {
  state_ = kStopped;
  if (!source_) return;
  device_->MakeCurrent();
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  free_.clear();
  queuedFrames_.clear();
  if (HadError()) Fail();
}

void CAlSound::Update() {
  if (state_ == kStopped || whole_ || !source_) return;
  device_->MakeCurrent();
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    free_.push_back(buffer);
    if (!queuedFrames_.empty()) {
      playedFrames_ += queuedFrames_.front();
      queuedFrames_.pop_front();
    }
  }
  for (int i = 0; i < kMaxChunksPerUpdate; ++i) {
    const int result = QueueNext();
    if (result < 0) {
      Fail();
      return;
    }
    if (result == 0) break;
  }
  ALint queued = 0;
  ALint sourceState = AL_STOPPED;
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(source_, AL_SOURCE_STATE, &sourceState);
  if (sourceState != AL_PLAYING) {
    if (queued > 0) {
      // The queue ran dry (a frame came late) before the refill: play on from here.
      alSourcePlay(source_);
    } else if (ended_) {
      state_ = kStopped;
    }
  }
  if (HadError()) Fail();
}

int64_t CAlSound::GetPlayedFrames() {
  if (state_ == kStopped || !source_) return -1;
  device_->MakeCurrent();
  ALint sourceState = AL_STOPPED;
  ALint offset = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &sourceState);
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  if (HadError()) return -1;
  if (whole_) return offset;
  // The offset counts from the head of the queue; a source that ran dry has played all of it.
  if (sourceState == AL_STOPPED) {
    int64_t frames = playedFrames_;
    for (int64_t queued : queuedFrames_) frames += queued;
    return frames;
  }
  return playedFrames_ + offset;
}

bool CAlSound::IsPlaying() {
  if (state_ == kStopped || !source_) return false;
  if (state_ == kPlayingLooped && whole_) return true;
  // A stream that has not given its last byte plays on, even while its queue has run dry.
  if (!whole_ && !ended_) return true;
  device_->MakeCurrent();
  ALint sourceState = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &sourceState);
  if (HadError()) {
    Fail();
    return false;
  }
  if (sourceState != AL_PLAYING) state_ = kStopped;
  return state_ != kStopped;
}

void CAlSound::SetVolume(int volume) {
  volume_ = std::clamp(volume, 0, 1000);
  if (!source_) return;
  device_->MakeCurrent();
  ApplyGain();
  if (HadError()) Fail();
}

CAlSoundFactory::CAlSoundFactory(std::shared_ptr<IClock> clock) : clock_(std::move(clock)) {}

CAlSoundFactory::~CAlSoundFactory() = default;

std::unique_ptr<CAlSoundFactory> CAlSoundFactory::CreateLoopback(int rate) {
  std::shared_ptr<CAlDevice> device = CAlDevice::OpenLoopback(rate);
  if (!device) return nullptr;
  std::unique_ptr<CAlSoundFactory> factory(new CAlSoundFactory());
  factory->device_ = std::move(device);
  factory->opened_ = true;
  return factory;
}

bool CAlSoundFactory::RenderLoopback(float* out, int frames) {
  return !device_ || device_->Render(out, frames);
}

std::unique_ptr<ISoundPlayer> CAlSoundFactory::Create() {
  if (!opened_) {
    opened_ = true;
    device_ = CAlDevice::OpenDefault();
    if (!device_) Log(1, kNoDeviceMessage);
  }
  if (device_) return std::make_unique<CAlSound>(device_);
  return std::make_unique<CHeadlessSound>(clock_ ? clock_ : SharedClock());
}

}  // namespace sorbeth
