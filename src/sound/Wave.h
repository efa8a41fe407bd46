// WAVE files holding PCM: 8-bit unsigned or 16-bit signed samples, mono or stereo.
//
// The header is read chunk by chunk from "RIFF....WAVE": every chunk before "fmt " and between it
// and "data" is skipped by exactly its stated size (odd sizes are not padded). The format must be
// PCM with consistent rates and block alignment. A "data" chunk that claims more bytes than the
// file holds plays the bytes that are there; a chunk that points past the end, or a short header,
// refuses the file.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/SoundFile.h"

namespace sorbeth {

class CWave : public CSoundFile {
 protected:
  bool OpenPart(CFile& file) override;
  int ReadPart(uint8_t* buffer, int bytes) override;
  void RewindPart() override;
  std::unique_ptr<CSoundFile> MakeLoopPart() const override { return std::make_unique<CWave>(); }

 private:
  CFile* file_ = nullptr;  // owned by the base class, which keeps it while this part lives
  int64_t dataLength_ = 0;
  int64_t dataStart_ = 0;
  int64_t position_ = 0;  // within the data
};

}  // namespace sorbeth
