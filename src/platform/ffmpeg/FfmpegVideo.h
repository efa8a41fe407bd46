// Movie decoding on FFmpeg's libraries: libavformat reads the container through a custom I/O
// context over the byte source, libavcodec decodes one picture stream and at most one sound
// stream, libswscale converts and scales pictures to B, G, R, A, libswresample turns the sound
// into signed 16-bit mono or stereo.
//
// Everything runs on the caller's thread, one codec thread each, so that decoding is repeatable
// and costs the frame loop what it measures. The container is read once, front to back: packets
// of the stream not being pulled wait in a queue, bounded in bytes (the oldest are dropped past
// the bound, which only a badly interleaved file reaches). A container may not open other files
// (playlists, external references): a movie is exactly the bytes of its own file.
#pragma once

#include <memory>
#include <string>

#include "platform/MovieDecoder.h"

namespace sorbeth {

class CFfmpegVideo : public IMovieDecoder {
 public:
  CFfmpegVideo();
  ~CFfmpegVideo() override;
  CFfmpegVideo(const CFfmpegVideo&) = delete;
  CFfmpegVideo& operator=(const CFfmpegVideo&) = delete;

  bool Open(std::unique_ptr<IByteSource> source, std::string& error) override;
  const CMovieInfo& Info() const override { return info_; }
  bool DecodePicture(int64_t& time, int64_t& duration) override;
  bool ConvertPicture(uint8_t* pixels, int pitch, int width, int height) override;
  int ReadSound(void* buffer, int bytes) override;
  void DiscardSound() override;

 private:
  struct CState;  // the FFmpeg objects

  CMovieInfo info_;
  std::unique_ptr<CState> s_;
};

}  // namespace sorbeth
