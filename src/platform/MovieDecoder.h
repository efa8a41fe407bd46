// Movie decoding: pictures and sound of a movie file, read from a byte source that the file layer
// supplies (so that movies inside archives play like loose ones). The engine pulls both itself,
// from the frame loop: the pictures when their time has come, the sound through a sound player
// that streams it. No thread of the engine's is involved.
//
// Back end: FFmpeg (platform/ffmpeg/FfmpegVideo.h), built as a plug-in (sorbeth-ffmpeg.so) that
// the engine loads on its first movie: the engine starts, and a game without movies ships,
// without FFmpeg's libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sorbeth {

// The bytes of one movie file: a readable, seekable stream.
class IByteSource {
 public:
  virtual ~IByteSource() = default;
  // Reads up to `count` bytes at the current position. The bytes read: 0 at the end, -1 on an
  // error.
  virtual int64_t Read(void* buffer, size_t count) = 0;
  // Moves to `offset` bytes from the start. True on failure (the position is then unchanged).
  virtual bool Seek(int64_t offset) = 0;
  // The size in bytes, -1 when unknown.
  virtual int64_t Size() = 0;
};

// What an opened movie holds.
struct CMovieInfo {
  int width = 0;  // pictures, in pixels
  int height = 0;
  bool alpha = false;      // the pictures carry transparency
  double frameRate = 0;    // pictures per second as the file states it; 0 when unknown
  int64_t durationMs = -1;  // -1 when unknown
  bool hasSound = false;
  int soundRate = 0;      // sample frames per second of the decoded sound
  int soundChannels = 0;  // 1 or 2; samples are signed 16-bit, interleaved
};

class IMovieDecoder {
 public:
  // Pictures larger than this are refused before their decoder allocates anything.
  static constexpr int64_t kMaxPicturePixels = int64_t{8192} * 4608;

  virtual ~IMovieDecoder() = default;

  // Opens the movie in `source`. True on failure, with the reason in `error`: the bytes are not a
  // movie, it has no picture stream, or no decoder for it.
  virtual bool Open(std::unique_ptr<IByteSource> source, std::string& error) = 0;
  virtual const CMovieInfo& Info() const = 0;

  // Decodes the next picture in display order and keeps it as the current picture: `time` is
  // when it shows, `duration` how long (milliseconds from the start of the movie). True at the
  // end of the pictures or on a decoding error that ends them.
  virtual bool DecodePicture(int64_t& time, int64_t& duration) = 0;
  // Writes the current picture scaled to `width` x `height` into `pixels` (rows `pitch` bytes
  // apart) as B, G, R, A bytes; alpha is 255 where the movie has none. True when there is no
  // current picture or the size cannot be converted to.
  virtual bool ConvertPicture(uint8_t* pixels, int pitch, int width, int height) = 0;

  // Reads the decoded sound, from the start of the movie: as ISoundStream::Read (bytes read,
  // fewer than asked only at the end; -1 on a decoding error; -2 when nothing can be read now).
  // The sound is aligned with the pictures: a sound that starts late is preceded by silence.
  virtual int ReadSound(void* buffer, int bytes) = 0;
  // The sound will not be read (nobody plays it): its data is no longer kept.
  virtual void DiscardSound() = 0;
};

// The plug-in exports one function, `SorbethCreateMovieDecoder`, of this type: a new decoder (the
// caller owns it) when `version` is the plug-in's own kMoviePluginVersion, else null.
using MoviePluginEntry = IMovieDecoder* (*)(int version);
inline constexpr const char* kMoviePluginEntryName = "SorbethCreateMovieDecoder";
inline constexpr const char* kMoviePluginFileName = "sorbeth-ffmpeg.so";
// Raised whenever the interfaces above change, so that a plug-in of another build is refused.
inline constexpr int kMoviePluginVersion = 1;

// A new movie decoder from the plug-in, which is loaded on the first call and stays loaded. Null
// when the plug-in cannot be found or loaded; `error` then says why and where it was looked for.
// The plug-in is looked for at $SORBETH_MOVIE_PLUGIN (a file) when that is set, else beside the
// executable, in ../lib/sorbeth from it (an installed engine), and one folder above it (the
// tools, tests and benchmarks of a build tree).
std::unique_ptr<IMovieDecoder> CreateMovieDecoder(std::string& error);

}  // namespace sorbeth
