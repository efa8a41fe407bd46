// WAVE files holding PCM, mono or stereo: 8-bit unsigned and 16-bit signed samples as they are;
// 24-bit and 32-bit signed integers and 32-bit floats converted to 16-bit signed samples as they
// are read (the players take 8 or 16 bits). The format is PCM (1), IEEE float (3) or the
// extensible format (0xFFFE) whose sub-format is one of the two.
//
// The header is read chunk by chunk from "RIFF....WAVE": every chunk before "fmt " and between it
// and "data" is skipped by exactly its stated size (odd sizes are not padded). The format must
// have consistent rates and block alignment. A "data" chunk that claims more bytes than the
// file holds plays the bytes that are there; a chunk that points past the end, or a short header,
// refuses the file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/SoundFile.h"

namespace sorbeth {

class CWave : public CSoundFile {
 protected:
  bool OpenPart(CFile& file) override;
  int ReadPart(uint8_t* buffer, int bytes) override;
  void RewindPart() override;
  std::unique_ptr<CSoundFile> MakeLoopPart() const override { return std::make_unique<CWave>(); }

 private:
  // Reads whole samples of the file and writes them as 16-bit samples.
  int ReadConverted(uint8_t* buffer, int bytes);

  CFile* file_ = nullptr;  // owned by the base class, which keeps it while this part lives
  int64_t dataLength_ = 0;
  int64_t dataStart_ = 0;
  int64_t position_ = 0;  // within the data, in the file's bytes
  int sampleBytes_ = 0;   // one sample of one channel in the file
  bool float_ = false;
  bool convert_ = false;  // the file's samples are not what the players take
  std::vector<uint8_t> scratch_;
};

}  // namespace sorbeth
