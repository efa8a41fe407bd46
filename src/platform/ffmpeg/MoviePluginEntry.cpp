// The one export of the movie plug-in (sorbeth-ffmpeg.so): FFmpeg's decoder behind the engine's
// interface. Nothing may leave this function as an exception, since the caller is another module.
#include <new>

#include "platform/MovieDecoder.h"
#include "platform/ffmpeg/FfmpegVideo.h"

extern "C" __attribute__((visibility("default"))) sorbeth::IMovieDecoder* SorbethCreateMovieDecoder(
    int version) {
  if (version != sorbeth::kMoviePluginVersion) return nullptr;
  try {
    return new sorbeth::CFfmpegVideo();
  } catch (...) {
    return nullptr;
  }
}
