// The full-window movie player. It decodes a movie file (found through the file layer, so loose
// or inside an archive) and keeps its picture of the moment in a surface that the caller draws,
// fitted into the output area the way the screen layout fits the logical screen. Its sound plays
// through a player of the engine's sound output.
//
// The sound is the clock: the picture shown is the one whose time the sound has reached, and
// pictures whose time has passed are decoded but never converted (dropped), so that the sound is
// never stretched. Without sound, or once it has ended, the frame clock counts on from the
// sound's last position. On the headless runtime both run on the virtual clock, so a capture of
// a given frame shows the same picture on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "file/File.h"
#include "graphics/Surface.h"
#include "platform/Letterbox.h"
#include "platform/MovieDecoder.h"
#include "platform/SoundPlayer.h"

namespace sorbeth {

// Where the movie is shown: an area of the back buffer, and the screen's side-cut setting (on:
// the movie covers the area and its overflow is cut off; off: it fits, with black margins).
struct CMovieArea {
  int width = 0;
  int height = 0;
  bool sideCut = false;
};

// The rectangle of a movie of `width` x `height` in `area` (it may reach outside the area with
// side cut). Empty for an empty movie or area.
PixelRect FitMovie(int width, int height, const CMovieArea& area);

class CMoviePlayer {
 public:
  // A new decoder, or null with the reason in its argument.
  using DecoderFactory = std::function<std::unique_ptr<IMovieDecoder>(std::string& error)>;
  // The streaming buffer of the sound: short, so that the sound reads the movie only a little
  // ahead of what is heard.
  static constexpr int kSoundHalfBufferMs = 200;
  // A frame decodes at most this many pictures when it catches up; the rest are left for the next
  // frames, so that a stall costs no single frame too much.
  static constexpr int kMaxPicturesPerPoll = 16;

  // Movies are decoded by decoders of `decoders`, their sound played by players of `players`
  // (none: movies play silent).
  CMoviePlayer(DecoderFactory decoders, std::shared_ptr<ISoundPlayerFactory> players);
  ~CMoviePlayer();
  CMoviePlayer(const CMoviePlayer&) = delete;
  CMoviePlayer& operator=(const CMoviePlayer&) = delete;

  // Stops any movie and starts the one in `file` (open, read from its start) at `now` (ms of the
  // frame clock): `picture` becomes the movie's picture surface, black until the first picture is
  // due. True on failure, with the reason in `error`.
  bool Play(std::shared_ptr<CFile> file, uint32_t now, std::shared_ptr<ISurface> picture,
            const CMovieArea& area, std::string& error);
  // Ends the movie and its sound at once.
  void Stop();
  // Moves the movie to the frame time `now`: the picture of that moment, and the end of the
  // movie once its pictures and its sound are over.
  void Poll(uint32_t now);
  bool IsPlaying() const { return playing_; }

  // The picture surface and where it goes in the output area.
  const std::shared_ptr<ISurface>& Picture() const { return picture_; }
  const PixelRect& PictureRect() const { return rect_; }
  const CMovieInfo& Info() const;
  // The movie time of the last Poll, in milliseconds.
  int64_t MovieTime() const { return movieTime_; }

 private:
  class CMovieSound;

  int64_t Clock(uint32_t now);
  // Decodes the pictures due at `time`; true when one of them is to be shown.
  bool AdvancePictures(int64_t time);
  void ConvertPicture();
  bool SoundPlays() const { return sound_ != nullptr; }

  DecoderFactory decoders_;
  std::shared_ptr<ISoundPlayerFactory> players_;
  std::shared_ptr<IMovieDecoder> decoder_;
  std::unique_ptr<ISoundPlayer> sound_;
  std::shared_ptr<ISurface> picture_;
  PixelRect rect_;
  bool playing_ = false;
  uint32_t start_ = 0;
  int soundRate_ = 0;
  bool hadSound_ = false;
  int64_t lastSoundTime_ = 0;  // the sound clock at the frame time lastSoundNow_
  uint32_t lastSoundNow_ = 0;
  int64_t movieTime_ = 0;
  // The picture decoded but not yet due.
  bool pending_ = false;
  int64_t pendingTime_ = 0;
  int64_t pendingDuration_ = 0;
  bool picturesEnded_ = false;
  int64_t shownEnd_ = 0;  // when the picture shown last ends
};

}  // namespace sorbeth
