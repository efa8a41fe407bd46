#include "sound/Vorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/SoundFormat.h"
#include "sound/OggChain.h"

namespace sorbeth {

namespace {
// Holes (a gap in the stream, reported between good samples) are stepped over; this many in a row
// mean the stream is broken.
constexpr int kMaxHolesInARow = 64;
constexpr int kBytesPerSample = 2;
}  // namespace

CVorbis::CVorbis() : decoder_(std::make_unique<OggVorbis_File>()) {}

CVorbis::~CVorbis() {
  Close();
}

void CVorbis::Close() {
  if (open_) ov_clear(decoder_.get());
  open_ = false;
  failed_ = false;
  bytes_.clear();
  cursor_ = 0;
}

bool CVorbis::StartDecoder() {
  if (open_) ov_clear(decoder_.get());
  open_ = false;
  failed_ = false;
  started_ = false;
  cursor_ = 0;
  const ov_callbacks callbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};
  // On failure the library frees what it took (it does not on some damaged chains, which the
  // page check keeps from it).
  if (ov_open_callbacks(this, decoder_.get(), nullptr, 0, callbacks) != 0) return true;
  open_ = true;
  return false;
}

size_t CVorbis::ReadCallback(void* buffer, size_t size, size_t count, void* source) {
  CVorbis& self = *static_cast<CVorbis*>(source);
  if (size == 0 || self.cursor_ >= self.bytes_.size()) return 0;
  const size_t items = std::min(count, (self.bytes_.size() - self.cursor_) / size);
  std::memcpy(buffer, self.bytes_.data() + self.cursor_, items * size);
  self.cursor_ += items * size;
  return items;
}

int CVorbis::SeekCallback(void* source, int64_t offset, int origin) {
  CVorbis& self = *static_cast<CVorbis*>(source);
  const int64_t size = static_cast<int64_t>(self.bytes_.size());
  int64_t base;
  switch (origin) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<int64_t>(self.cursor_);
      break;
    case SEEK_END:
      base = size;
      break;
    default:
      return -1;
  }
  if (offset < -base || offset > size - base) return -1;
  self.cursor_ = static_cast<size_t>(base + offset);
  return 0;
}

long CVorbis::TellCallback(void* source) {
  return static_cast<long>(static_cast<CVorbis*>(source)->cursor_);
}

bool CVorbis::OpenPart(CFile& file) {
  Close();
  const int64_t size = file.GetSize();
  if (size <= 0 || size > kMaxFileBytes || file.Seek(0, 0) != 0) return true;
  bytes_.resize(static_cast<size_t>(size));
  if (file.Read(bytes_.data(), bytes_.size()) != bytes_.size()) {
    Close();
    return true;
  }
  // The library sees only the sound start of the file (see OggChain.h).
  const size_t sound = SoundVorbisLength(bytes_);
  bytes_.resize(sound);
  if (sound == 0 || StartDecoder()) {
    Close();
    return true;
  }
  const vorbis_info* info = ov_info(decoder_.get(), 0);
  const ogg_int64_t samples = ov_pcm_total(decoder_.get(), -1);
  bool good = info && samples >= 0 && info->rate <= kMaxSoundRate &&
              IsPlayableFormat(static_cast<int>(info->rate), info->channels, 16);
  for (long link = 1; good && link < ov_streams(decoder_.get()); ++link) {
    const vorbis_info* other = ov_info(decoder_.get(), static_cast<int>(link));
    good = other && other->rate == info->rate && other->channels == info->channels;
  }
  if (!good) {
    Close();
    return true;
  }
  SetFormat(static_cast<int>(info->rate), 16, info->channels,
            static_cast<int64_t>(samples) * info->channels * kBytesPerSample);
  return false;
}

int CVorbis::ReadPart(uint8_t* buffer, int bytes) {
  // After an error the library's state is not trusted: nothing more is decoded until a rewind.
  if (!open_ || failed_) return -1;
  started_ = true;
  // The decoder refuses a request shorter than one sample frame.
  bytes -= bytes % (GetChannels() * kBytesPerSample);
  int got = 0;
  int holes = 0;
  while (got < bytes) {
    int stream = 0;
    const long n = ov_read(decoder_.get(), reinterpret_cast<char*>(buffer + got), bytes - got,
                           0 /* little-endian */, kBytesPerSample, 1 /* signed */, &stream);
    if (n == 0) break;
    if (n == OV_HOLE && ++holes <= kMaxHolesInARow) continue;
    if (n < 0) {
      failed_ = true;
      return -1;
    }
    holes = 0;
    got += static_cast<int>(n);
  }
  return got;
}

// A rewind opens the decoder again on the bytes in memory instead of seeking in them: a fresh
// decoder is in the state the first pass began in, where a seek back over a stream the library
// found damaged on the way can leave its page reader inconsistent. Opening costs more than the
// seek (the headers are decoded again: about 3 ms against 0.3 ms for a music file of 40 KB on a
// busy machine), once per loop of a music. A decoder that has read nothing yet is already at the
// start, so the rewind before the first play costs nothing.
void CVorbis::RewindPart() {
  if (bytes_.empty() || (open_ && !started_)) return;
  StartDecoder();  // a failure leaves the decoder closed, and reads fail
}

}  // namespace sorbeth
