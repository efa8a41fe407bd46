#include "sound/Wave.h"

#include <algorithm>
#include <cstring>

#include "platform/SoundFormat.h"

namespace sorbeth {

namespace {

constexpr int kPcmFormatTag = 1;
constexpr uint32_t kFormatFieldsSize = 16;

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads exactly `count` bytes at `position`; true on a short read.
bool ReadAt(CFile& file, int64_t position, void* buffer, size_t count) {
  if (file.Seek(position, 0) != 0) return true;
  return file.Read(buffer, count) != count;
}

}  // namespace

bool CWave::OpenPart(CFile& file) {
  file_ = nullptr;
  const int64_t size = file.GetSize();
  uint8_t header[12];
  if (size < 12 || ReadAt(file, 0, header, sizeof header)) return true;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return true;

  // Every chunk header and every skip is checked against the file's size before it is used.
  int64_t position = 12;
  bool haveFormat = false;
  int channels = 0, bits = 0, rate = 0;
  while (true) {
    uint8_t chunk[8];
    if (position + 8 > size || ReadAt(file, position, chunk, sizeof chunk)) return true;
    const uint32_t chunkSize = Le32(chunk + 4);
    position += 8;
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t f[kFormatFieldsSize];
      if (chunkSize < kFormatFieldsSize || position + chunkSize > size ||
          ReadAt(file, position, f, sizeof f)) {
        return true;
      }
      const int formatTag = Le16(f);
      channels = Le16(f + 2);
      const uint32_t sampleRate = Le32(f + 4);
      const uint32_t averageRate = Le32(f + 8);
      const int blockAlign = Le16(f + 12);
      bits = Le16(f + 14);
      const int64_t frameBytes = static_cast<int64_t>(channels) * (bits / 8);
      if (formatTag != kPcmFormatTag || (channels != 1 && channels != 2) ||
          frameBytes * sampleRate != averageRate || blockAlign != frameBytes ||
          sampleRate > static_cast<uint32_t>(kMaxSoundRate) ||
          !IsPlayableFormat(static_cast<int>(sampleRate), channels, bits)) {
        return true;
      }
      rate = static_cast<int>(sampleRate);
      haveFormat = true;
    } else if (haveFormat && std::memcmp(chunk, "data", 4) == 0) {
      // A data size beyond the end of the file (a recording cut short, or a streamed header
      // never filled in) plays what the file holds.
      const int64_t frameBytes = static_cast<int64_t>(channels) * (bits / 8);
      int64_t length = std::min<int64_t>(chunkSize, size - position);
      length -= length % frameBytes;
      if (file.Seek(position, 0) != 0) return true;
      file_ = &file;
      dataStart_ = position;
      dataLength_ = length;
      position_ = 0;
      SetFormat(rate, bits, channels, length);
      return false;
    } else if (position + chunkSize > size) {
      return true;
    }
    position += chunkSize;
  }
}

int CWave::ReadPart(uint8_t* buffer, int bytes) {
  if (!file_) return -1;
  const int64_t wanted = std::min<int64_t>(bytes, dataLength_ - position_);
  if (wanted <= 0) return 0;
  const size_t got = file_->Read(buffer, static_cast<size_t>(wanted));
  position_ += static_cast<int64_t>(got);
  // The data was measured against the file's size: a short read is a failing file.
  return got == static_cast<size_t>(wanted) ? static_cast<int>(got) : -1;
}

void CWave::RewindPart() {
  if (!file_) return;
  position_ = 0;
  file_->Seek(dataStart_, 0);
}

}  // namespace sorbeth
