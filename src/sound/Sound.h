// A decoded sound: PCM read from a game file (loose or inside an archive). The decoders are WAVE
// (sound/Wave.h) and Ogg Vorbis (sound/Vorbis.h); both follow the intro-and-loop rule of
// sound/SoundFile.h.
#pragma once

#include <memory>

#include "file/File.h"
#include "platform/SoundPlayer.h"

namespace sorbeth {

class ISound : public ISoundStream {
 public:
  // Reads and checks `file` from its start; true when it is not a sound this decoder plays. The
  // sound keeps the file (and, for the loop rule, opens its siblings through Clone).
  virtual bool Open(std::shared_ptr<CFile> file) = 0;
};

}  // namespace sorbeth
