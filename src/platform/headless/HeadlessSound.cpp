#include "platform/headless/HeadlessSound.h"

#include <algorithm>

#include "platform/SoundFormat.h"

namespace sorbeth {

namespace {
constexpr int kScratchBytes = 64 * 1024;
}  // namespace

bool CHeadlessSound::PrepareBuffered(std::shared_ptr<ISoundStream> sound, bool wholeBuffer, int) {
  Release();
  if (!sound || !IsPlayableFormat(sound->GetRate(), sound->GetChannels(), sound->GetBits())) {
    return true;
  }
  frameBytes_ = sound->GetChannels() * sound->GetBits() / 8;
  bytesPerSecond_ = static_cast<int64_t>(sound->GetRate()) * frameBytes_;
  sound_ = std::move(sound);
  whole_ = wholeBuffer;
  wholeBytes_ = -1;
  scratch_.assign(kScratchBytes, 0);
  return false;
}

void CHeadlessSound::Release() {
  state_ = kStopped;
  sound_.reset();
  scratch_.clear();
  scratch_.shrink_to_fit();
}

bool CHeadlessSound::Play(bool loop) {
  if (!sound_) return true;
  Stop();
  sound_->Rewind();
  if (whole_ && wholeBytes_ < 0) {
    // The length of a sound decoded whole is what decodes, as a device buffer would hold it.
    int64_t total = 0;
    const int64_t limit = std::min(sound_->GetTotalBytes(), kMaxWholeSoundBytes);
    while (total < limit) {
      const int want = static_cast<int>(std::min<int64_t>(limit - total, kScratchBytes));
      const int n = sound_->Read(scratch_.data(), want);
      if (n == -1) return true;
      if (n <= 0) break;
      total += n;
      if (n < want) break;
    }
    wholeBytes_ = total - total % frameBytes_;
  }
  loop_ = loop;
  consumed_ = 0;
  ended_ = false;
  start_ = clock_->Now();
  state_ = loop ? kPlayingLooped : kPlayingOnce;
  return false;
}

bool CHeadlessSound::IsPlaying() {
  Advance();
  return state_ != kStopped;
}

int64_t CHeadlessSound::GetPlayedFrames() {
  Advance();
  if (state_ == kStopped || frameBytes_ == 0) return -1;
  int64_t played = BytesPlayed();
  // A stream that has given its last byte is heard no further than that byte.
  if (!whole_ && ended_) played = std::min(played, consumed_);
  return played / frameBytes_;
}

void CHeadlessSound::SetVolume(int volume) {
  volume_ = std::clamp(volume, 0, 1000);
}

int64_t CHeadlessSound::BytesPlayed() const {
  const uint32_t elapsed = clock_->Now() - start_;
  const int64_t bytes = static_cast<int64_t>(elapsed) * bytesPerSecond_ / 1000;
  return bytes - bytes % frameBytes_;
}

void CHeadlessSound::Advance() {
  if (state_ == kStopped || !sound_) return;
  const int64_t played = BytesPlayed();
  if (whole_) {
    if (state_ == kPlayingOnce && played >= wholeBytes_) state_ = kStopped;
    return;
  }
  // The sound is read a little ahead of what has played, as a device buffer holds it, so that its
  // end is known when the play position reaches it.
  const int64_t ahead = played + (bytesPerSecond_ / 10 / frameBytes_ + 1) * frameBytes_;
  bool rewound = false;
  while (!ended_ && consumed_ < ahead) {
    int want = static_cast<int>(std::min<int64_t>(ahead - consumed_, kScratchBytes));
    want -= want % frameBytes_;
    const int n = sound_->Read(scratch_.data(), want);
    if (n == -1) {
      state_ = kStopped;
      return;
    }
    if (n == -2) break;
    consumed_ += n;
    if (n > 0) rewound = false;
    if (n == want) continue;
    // The end of the sound: a looping one starts over, unless it has nothing to play at all.
    if (!loop_ || (n == 0 && rewound)) {
      ended_ = true;
    } else {
      sound_->Rewind();
      rewound = true;
    }
  }
  if (ended_ && played >= consumed_) state_ = kStopped;
}

}  // namespace sorbeth
