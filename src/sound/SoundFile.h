// What both decoders share: the intro-and-loop rule. When a file whose base name ends in "_a"
// (theme_a.ogg) has been read to its end, the sound continues with the file of the same name
// ending in "_b" (theme_b.ogg), opened through the same file layer and decoded by the same kind of
// decoder; from then on Rewind starts that file over. So the intro plays once and the "_b" part
// loops, without a gap: the bytes of the two files follow each other within one read. When the
// "_b" file is missing, does not decode or has another format (the two are played through one
// buffer), the sound stays on the first file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sound/Sound.h"

namespace sorbeth {

// The name of the loop part of `name` ("bgm\theme_a.ogg" -> "bgm\theme_b.ogg"), or the empty
// string when its base name does not end in "_a".
std::string LoopPartName(const std::string& name);

class CSoundFile : public ISound {
 public:
  bool Open(std::shared_ptr<CFile> file) final;
  int Read(void* buffer, int bytes) final;
  void Rewind() final;
  int GetRate() const final { return rate_; }
  int GetBits() const final { return bits_; }
  int GetChannels() const final { return channels_; }
  int64_t GetTotalBytes() const final { return totalBytes_; }

  // Whether the sound has gone on to its loop part.
  bool InLoopPart() const { return loopPart_ != nullptr; }

 protected:
  // Decodes the header of `file` (from its start) and sets the format; true on failure.
  virtual bool OpenPart(CFile& file) = 0;
  // Reads PCM of this file only: the bytes read (fewer than asked only at its end), -1 on error.
  virtual int ReadPart(uint8_t* buffer, int bytes) = 0;
  virtual void RewindPart() = 0;
  // A new, unopened decoder of the same kind, for the loop part.
  virtual std::unique_ptr<CSoundFile> MakeLoopPart() const = 0;

  void SetFormat(int rate, int bits, int channels, int64_t totalBytes) {
    rate_ = rate;
    bits_ = bits;
    channels_ = channels;
    totalBytes_ = totalBytes;
  }

 private:
  // Opens the loop part of the current file; true when there is none to continue with.
  bool OpenLoopPart();

  std::shared_ptr<CFile> file_;
  std::unique_ptr<CSoundFile> loopPart_;
  bool loopPartTried_ = false;
  int rate_ = 0;
  int bits_ = 0;
  int channels_ = 0;
  int64_t totalBytes_ = 0;
};

}  // namespace sorbeth
