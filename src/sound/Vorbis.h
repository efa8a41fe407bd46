// Ogg Vorbis files, decoded to 16-bit signed little-endian PCM, mono or stereo.
//
// The whole file is read into memory once and the decoder reads it through in-memory callbacks,
// so that a sound inside an archive decodes like a loose one. Every logical stream of a chained
// file must have the format of the first (the PCM goes to one buffer). Only the part of the file
// that passes the page check of OggChain.h reaches the library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sound/SoundFile.h"

struct OggVorbis_File;

namespace sorbeth {

class CVorbis : public CSoundFile {
 public:
  // Files above this size are refused rather than read into memory.
  static constexpr int64_t kMaxFileBytes = int64_t{256} << 20;

  CVorbis();
  ~CVorbis() override;
  CVorbis(const CVorbis&) = delete;
  CVorbis& operator=(const CVorbis&) = delete;

 protected:
  bool OpenPart(CFile& file) override;
  int ReadPart(uint8_t* buffer, int bytes) override;
  void RewindPart() override;
  std::unique_ptr<CSoundFile> MakeLoopPart() const override { return std::make_unique<CVorbis>(); }

 private:
  static size_t ReadCallback(void* buffer, size_t size, size_t count, void* source);
  static int SeekCallback(void* source, int64_t offset, int origin);
  static long TellCallback(void* source);
  void Close();
  // (Re)opens the library's decoder on bytes_ from their start; true on failure.
  bool StartDecoder();

  std::string bytes_;  // the whole file
  size_t cursor_ = 0;  // the decoder's read position in bytes_
  std::unique_ptr<OggVorbis_File> decoder_;
  bool open_ = false;
  bool started_ = false;  // something has been read since the decoder was opened
  bool failed_ = false;   // the library reported an error: read no further
};

}  // namespace sorbeth
