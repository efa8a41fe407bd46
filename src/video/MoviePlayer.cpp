/*
 * Fits a decoded movie into an output area and plays it, with the sound player as the master clock
 * when it can run. FitMovie uses the screen layout to size the picture, and falls back from side
 * cut to fit when the cut would be oversized. Play first opens a decoder, then sizes and blacks
 * the picture surface, then tries to start a sound player fed by CMovieSound. Because CMovieSound
 * shares the decoder, sound and pictures are read from the same decoder. Each Poll takes the clock
 * time, decodes the pictures that are due, converts only the newest one, and stops once pictures
 * and sound are both done.
 */
#include "video/MoviePlayer.h"

#include <algorithm>
#include <cmath>

#include "display/ScreenLayout.h"
#include "file/FileByteSource.h"
#include "platform/SoundFormat.h"

namespace sorbeth {

namespace {

// A picture of a side-cut movie may not take more than this many times the area's pixels (a very
// narrow movie would otherwise be scaled to an enormous surface).
constexpr int64_t kMaxCoverFactor = 4;
// Upper bound for each side of the fitted rectangle; exceeding it also triggers the fallback from
// side cut to fit.
constexpr int kMaxPictureSide = 16384;

// The layout's offsets are rounded to the position, and its scale times the movie size is rounded
// to the extent; e.g. scale 1.5 on a 640-wide movie gives width 960.
PixelRect RectOf(const CScreenLayout& layout, int width, int height) {
  PixelRect rect;
  rect.x = static_cast<int>(std::lround(layout.offsetX));
  rect.y = static_cast<int>(std::lround(layout.offsetY));
  rect.width = static_cast<int>(std::lround(layout.scale * static_cast<float>(width)));
  rect.height = static_cast<int>(std::lround(layout.scale * static_cast<float>(height)));
  return rect;
}

}  // namespace

// Non-positive sizes give an empty rectangle. The pixel-count limit is kMaxCoverFactor times the
// area, so a 1920x1080 area allows at most 8294400 pixels. That product is formed in 64 bits so
// large sides cannot overflow int.
PixelRect FitMovie(int width, int height, const CMovieArea& area) {
  if (width <= 0 || height <= 0 || area.width <= 0 || area.height <= 0) return {};
  PixelRect rect = RectOf(ComputeScreenLayout(area.width, area.height, width, height, area.sideCut),
                          width, height);
  const bool tooLarge =
      rect.width > kMaxPictureSide || rect.height > kMaxPictureSide ||
      int64_t{rect.width} * rect.height > kMaxCoverFactor * area.width * int64_t{area.height};
  // Only side cut can overshoot this way, so only it falls back, recomputing the layout with side
  // cut off.
  if (area.sideCut && tooLarge) {
    rect =
        RectOf(ComputeScreenLayout(area.width, area.height, width, height, false), width, height);
  }
  // Even after the fallback each side is clamped to 1..16384, so rounding to 0 still gives a
  // one-pixel surface.
  rect.width = std::clamp(rect.width, 1, kMaxPictureSide);
  rect.height = std::clamp(rect.height, 1, kMaxPictureSide);
  return rect;
}

// The movie's sound as the sound output pulls it. It is played once, from where the decoder is.
class CMoviePlayer::CMovieSound : public ISoundStream {
 public:
  // Holds the decoder through a shared pointer, so the decoder stays alive as long as this stream
  // is held, even after the player resets decoder_.
  explicit CMovieSound(std::shared_ptr<IMovieDecoder> decoder) : decoder_(std::move(decoder)) {}
  int Read(void* buffer, int bytes) override { return decoder_->ReadSound(buffer, bytes); }
  void Rewind() override {}
  int GetRate() const override { return decoder_->Info().soundRate; }
  // Fixed at 16 bits, matching the 16 passed to PcmBytesForMilliseconds below.
  int GetBits() const override { return 16; }
  int GetChannels() const override { return decoder_->Info().soundChannels; }
  int64_t GetTotalBytes() const override {
    const CMovieInfo& info = decoder_->Info();
    // A negative duration (unknown) reports 0 total bytes.
    if (info.durationMs < 0) return 0;
    return PcmBytesForMilliseconds(info.durationMs, info.soundRate, info.soundChannels, 16);
  }

 private:
  std::shared_ptr<IMovieDecoder> decoder_;
};

CMoviePlayer::CMoviePlayer(DecoderFactory decoders, std::shared_ptr<ISoundPlayerFactory> players)
    : decoders_(std::move(decoders)), players_(std::move(players)) {}

CMoviePlayer::~CMoviePlayer() {
  Stop();
}

// With no decoder the static default is returned, so the reference is always valid.
const CMovieInfo& CMoviePlayer::Info() const {
  static const CMovieInfo kNone;
  return decoder_ ? decoder_->Info() : kNone;
}

bool CMoviePlayer::Play(std::shared_ptr<CFile> file, uint32_t now,
                        std::shared_ptr<ISurface> picture, const CMovieArea& area,
                        std::string& error) {
  Stop();
  // The reason is set before the factory runs, so a factory that returns null without writing a
  // reason still leaves one.
  error = "動画を展開できません";
  std::unique_ptr<IMovieDecoder> decoder = decoders_ ? decoders_(error) : nullptr;
  if (!decoder) return true;
  error.clear();
  // Open returns true on failure; decoder_ is still null from Stop, so nothing of the failed
  // decoder is kept.
  if (decoder->Open(std::make_unique<CFileByteSource>(std::move(file)), error)) return true;
  decoder_ = std::move(decoder);

  const CMovieInfo& info = decoder_->Info();
  rect_ = FitMovie(info.width, info.height, area);
  picture_ = std::move(picture);
  // Init returns true on failure; the surface gets the fitted rectangle's size. On failure
  // decoder_ is dropped so IsPlaying stays false.
  if (!picture_ || picture_->Init(rect_.width, rect_.height, ISurface::PIXEL_X8R8G8B8, 0)) {
    decoder_.reset();
    picture_.reset();
    error = "画面を用意できません";
    return true;
  }
  // The surface starts black until the first picture is due.
  picture_->Fill(0);

  // The sound is optional: a movie whose sound cannot be played runs silent, on the frame clock.
  if (info.hasSound && players_) {
    sound_ = players_->Create();
    if (!sound_ ||
        sound_->PrepareBuffered(std::make_shared<CMovieSound>(decoder_), false,
                                kSoundHalfBufferMs) ||
        sound_->Play(false)) {
      sound_.reset();
    }
  }
  // Reached for movies without sound and for any player that could not be created, prepared or
  // started.
  if (!sound_) decoder_->DiscardSound();
  // Remembers that the sound clock was in use, so Clock continues from the sound's last time
  // instead of from start_.
  hadSound_ = sound_ != nullptr;
  soundRate_ = info.soundRate;
  // Both frame-clock anchors start at now; with no sound the movie time is simply now - start_.
  start_ = lastSoundNow_ = now;
  lastSoundTime_ = 0;
  movieTime_ = 0;
  pending_ = false;
  picturesEnded_ = false;
  shownEnd_ = 0;
  playing_ = true;
  // Polls at once, so a picture due at time 0 is converted before Play returns.
  Poll(now);
  return false;
}

// picture_ and rect_ are kept, so the caller can still draw the last picture after the movie ends.
void CMoviePlayer::Stop() {
  playing_ = false;
  if (sound_) sound_->Release();
  sound_.reset();
  decoder_.reset();
  pending_ = false;
}

// Gives movie time in ms. E.g. 22050 played frames at 44100 Hz gives 500. A negative frame count
// means the sound is over: it is released here and later calls take the frame-clock path.
int64_t CMoviePlayer::Clock(uint32_t now) {
  if (sound_) {
    const int64_t frames = sound_->GetPlayedFrames();
    if (frames >= 0 && soundRate_ > 0) {
      lastSoundTime_ = frames * 1000 / soundRate_;
      lastSoundNow_ = now;
      return lastSoundTime_;
    }
    // The sound is over: the frame clock counts on from where it ended.
    sound_->Release();
    sound_.reset();
  }
  // E.g. sound ended at 9000 ms seen at frame time 20000; at now 20050 this gives 9050. The
  // unsigned subtraction survives wraparound of the 32-bit counter.
  if (hadSound_) return lastSoundTime_ + static_cast<uint32_t>(now - lastSoundNow_);
  return static_cast<uint32_t>(now - start_);
}

// E.g. at time 100 with 33 ms pictures at 0, 33, 66 and 100: the first three end by 99 and are
// passed over, and the one at 100 ends at 133, which stops the loop. Only that last picture gets
// converted.
bool CMoviePlayer::AdvancePictures(int64_t time) {
  const int64_t duration = decoder_->Info().durationMs;
  bool show = false;
  for (int decoded = 0; decoded < kMaxPicturesPerPoll; ++decoded) {
    if (!pending_) {
      // DecodePicture returns true at the end or on failure; picturesEnded_ latches it so the
      // decoder is not asked again.
      if (picturesEnded_ || decoder_->DecodePicture(pendingTime_, pendingDuration_)) {
        picturesEnded_ = true;
        break;
      }
      // A damaged time stamp far beyond the movie's end would hold the movie forever.
      if (duration >= 0) pendingTime_ = std::min(pendingTime_, duration);
      pending_ = true;
    }
    // A picture not yet due stays pending and is the first one checked on the next poll.
    if (pendingTime_ > time) break;
    pending_ = false;
    shownEnd_ = pendingTime_ + pendingDuration_;
    show = true;
    if (shownEnd_ > time) break;  // the picture of this moment; earlier ones were dropped
  }
  return show;
}

// The decoder writes the current picture straight into the locked surface rows using its pitch;
// the surface is unlocked even when no row pointer is returned.
void CMoviePlayer::ConvertPicture() {
  picture_->Lock();
  uint8_t* pixels = picture_->GetLine(0);
  if (pixels) {
    decoder_->ConvertPicture(pixels, picture_->GetPitch(), picture_->GetWidth(),
                             picture_->GetHeight());
  }
  picture_->Unlock();
}

void CMoviePlayer::Poll(uint32_t now) {
  if (!playing_) return;
  // The sound player is updated before its played-frame count is read by Clock.
  if (sound_) sound_->Update();
  movieTime_ = Clock(now);
  if (AdvancePictures(movieTime_)) ConvertPicture();
  // Ends only when every picture is decoded, none is pending, the clock has passed the last shown
  // picture's end, and Clock has dropped the sound.
  if (picturesEnded_ && !pending_ && movieTime_ >= shownEnd_ && !sound_) Stop();
}

}  // namespace sorbeth
