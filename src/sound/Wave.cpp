#include "sound/Wave.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/LittleEndian.h"
#include "platform/SoundFormat.h"

namespace sorbeth {

namespace {

constexpr int kPcmFormatTag = 1;
constexpr int kFloatFormatTag = 3;
constexpr int kExtensibleFormatTag = 0xfffe;
constexpr uint32_t kFormatFieldsSize = 16;
// The extensible format adds the valid bits, the speaker mask and a sub-format GUID whose first
// two bytes are the format tag and whose other 14 bytes are fixed.
constexpr uint32_t kExtensibleFieldsSize = 40;
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
constexpr int kConvertedBits = 16;
constexpr int kSamplesPerConversion = 4096;

int32_t Signed24(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) << 8) >> 8;
}

// One sample of the file as a 16-bit sample. Integers are rounded to the nearest 16-bit value,
// halves upward (add half of the dropped step, then shift arithmetically), and the top that
// rounds past 32767 stays there. A float is scaled by 32768 (so that 1.0 is the 16-bit top, as a
// 24-bit or 32-bit top is), rounded to the nearest value, halves away from zero, and clipped to
// -32768..32767; a NaN is silence.
int16_t ToSample16(const uint8_t* p, int sampleBytes, bool isFloat) {
  int64_t value;
  if (isFloat) {
    const float f = std::bit_cast<float>(ReadLe32(p));  // a little-endian IEEE single
    if (std::isnan(f)) return 0;
    const double scaled = std::clamp(static_cast<double>(f) * 32768.0, -32768.0, 32767.0);
    value = std::lround(scaled);
  } else if (sampleBytes == 3) {
    value = (int64_t{Signed24(p)} + 128) >> 8;
  } else {
    value = (int64_t{static_cast<int32_t>(ReadLe32(p))} + 32768) >> 16;
  }
  return static_cast<int16_t>(std::min<int64_t>(value, 32767));
}

// Whether a format tag and sample size are read (8 and 16 bits as they are, the others
// converted).
bool IsReadFormat(int formatTag, int bits) {
  if (formatTag == kFloatFormatTag) return bits == 32;
  return formatTag == kPcmFormatTag && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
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
    const uint32_t chunkSize = ReadLe32(chunk + 4);
    position += 8;
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t f[kExtensibleFieldsSize];
      if (chunkSize < kFormatFieldsSize || position + chunkSize > size ||
          ReadAt(file, position, f, kFormatFieldsSize)) {
        return true;
      }
      int formatTag = ReadLe16(f);
      channels = ReadLe16(f + 2);
      const uint32_t sampleRate = ReadLe32(f + 4);
      const uint32_t averageRate = ReadLe32(f + 8);
      const int blockAlign = ReadLe16(f + 12);
      bits = ReadLe16(f + 14);
      if (formatTag == kExtensibleFormatTag) {
        if (chunkSize < kExtensibleFieldsSize ||
            ReadAt(file, position + kFormatFieldsSize, f + kFormatFieldsSize,
                   kExtensibleFieldsSize - kFormatFieldsSize) ||
            ReadLe16(f + 16) < kExtensibleFieldsSize - kFormatFieldsSize - 2 ||
            std::memcmp(f + 26, kSubFormatTail, sizeof kSubFormatTail) != 0) {
          return true;
        }
        // The valid bits may be fewer than the container's: the samples are left-justified,
        // so they read as samples of the container's size.
        formatTag = ReadLe16(f + 24);
      }
      const int64_t frameBytes = static_cast<int64_t>(channels) * (bits / 8);
      if (!IsReadFormat(formatTag, bits) || (channels != 1 && channels != 2) ||
          frameBytes * sampleRate != averageRate || blockAlign != frameBytes ||
          sampleRate > static_cast<uint32_t>(kMaxSoundRate) ||
          !IsPlayableFormat(static_cast<int>(sampleRate), channels, std::min(bits, kConvertedBits))) {
        return true;
      }
      rate = static_cast<int>(sampleRate);
      float_ = formatTag == kFloatFormatTag;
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
      sampleBytes_ = bits / 8;
      convert_ = bits > kConvertedBits;
      if (convert_) {
        SetFormat(rate, kConvertedBits, channels, length / sampleBytes_ * 2);
      } else {
        SetFormat(rate, bits, channels, length);
      }
      return false;
    } else if (position + chunkSize > size) {
      return true;
    }
    position += chunkSize;
  }
}

int CWave::ReadPart(uint8_t* buffer, int bytes) {
  if (!file_) return -1;
  if (convert_) return ReadConverted(buffer, bytes);
  const int64_t wanted = std::min<int64_t>(bytes, dataLength_ - position_);
  if (wanted <= 0) return 0;
  const size_t got = file_->Read(buffer, static_cast<size_t>(wanted));
  position_ += static_cast<int64_t>(got);
  // The data was measured against the file's size: a short read is a failing file.
  return got == static_cast<size_t>(wanted) ? static_cast<int>(got) : -1;
}

int CWave::ReadConverted(uint8_t* buffer, int bytes) {
  const int channels = GetChannels();
  // Whole frames only, as the Vorbis decoder gives them.
  const int64_t wanted =
      std::min<int64_t>(bytes / (2 * channels) * channels, (dataLength_ - position_) / sampleBytes_);
  int done = 0;
  while (done < wanted) {
    const int samples = static_cast<int>(std::min<int64_t>(wanted - done, kSamplesPerConversion));
    const size_t sourceBytes = static_cast<size_t>(samples) * sampleBytes_;
    scratch_.resize(sourceBytes);
    if (file_->Read(scratch_.data(), sourceBytes) != sourceBytes) return -1;
    position_ += static_cast<int64_t>(sourceBytes);
    for (int i = 0; i < samples; ++i) {
      const auto sample = static_cast<uint16_t>(
          ToSample16(scratch_.data() + static_cast<size_t>(i) * sampleBytes_, sampleBytes_, float_));
      buffer[2 * (done + i)] = static_cast<uint8_t>(sample & 0xff);
      buffer[2 * (done + i) + 1] = static_cast<uint8_t>(sample >> 8);
    }
    done += samples;
  }
  return done * 2;
}

void CWave::RewindPart() {
  if (!file_) return;
  position_ = 0;
  file_->Seek(dataStart_, 0);
}

}  // namespace sorbeth
