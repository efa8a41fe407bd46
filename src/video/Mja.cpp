/*
 * Opens and plays ".mja" animations. Open resets all playback state, checks the header, walks the
 * frame index to record each frame's colour offset and both lengths, sizes the two read buffers to
 * the largest frame, and decodes frame 0. Update turns the time since the first call into a frame
 * index and decodes only when that index differs from the frame already shown. Every bool helper
 * here returns true on failure, so an error goes straight up to the caller.
 */
#include "video/Mja.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Log.h"

namespace sorbeth {

namespace {

constexpr int64_t kHeaderBytes = 8;
constexpr int64_t kLengthBytes = 4;

uint32_t LittleEndian32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// True when the seek reports a nonzero result or the read returns fewer than `count` bytes.
bool CMja::ReadAt(int64_t offset, void* buffer, size_t count) {
  return file_->Seek(offset, 0) != 0 || file_->Read(buffer, count) != count;
}

bool CMja::ReadLength(int64_t offset, uint32_t& value) {
  uint8_t bytes[kLengthBytes];
  if (ReadAt(offset, bytes, sizeof bytes)) return true;
  value = LittleEndian32(bytes);
  return false;
}

bool CMja::Open(std::shared_ptr<ISurface> surface, std::shared_ptr<CFile> file, bool loop) {
  surface_ = std::move(surface);
  file_ = std::move(file);
  frames_.clear();
  duration_ = 0;
  start_ = 0;
  shown_ = -1;
  loop_ = loop;
  if (!surface_ || !file_) return true;
  const int64_t size = file_->GetSize();
  uint8_t header[kHeaderBytes];
  // A file shorter than the header is refused before any read.
  if (size < kHeaderBytes || ReadAt(0, header, sizeof header)) return true;
  if (std::memcmp(header, "MJA", 3) != 0) return true;
  flags_ = header[3];
  const uint32_t fps = LittleEndian32(header + 4);
  if (fps == 0 || fps > kMaxFrameRate) return true;

  // Every length is checked against the bytes the file has before anything is allocated for it.
  uint32_t maxColor = 0, maxAlpha = 0;
  // The walk stops once fewer than 4 bytes remain, so a shorter tail is ignored; for example a
  // 20-byte file without alpha and one 5-byte frame ends at byte 17, leaving 3 bytes unread.
  for (int64_t at = kHeaderBytes; size - at >= kLengthBytes;) {
    CFrame frame;
    if (ReadLength(at, frame.colorLength)) return true;
    at += kLengthBytes;
    // Comparing with the bytes left, before advancing, keeps `at` from ever passing the file's
    // size.
    if (frame.colorLength > size - at) return true;
    frame.colorOffset = at;
    at += frame.colorLength;
    if (HasAlpha()) {
      if (size - at < kLengthBytes || ReadLength(at, frame.alphaLength)) return true;
      at += kLengthBytes;
      if (frame.alphaLength > size - at) return true;
      at += frame.alphaLength;
    }
    maxColor = std::max(maxColor, frame.colorLength);
    maxAlpha = std::max(maxAlpha, frame.alphaLength);
    frames_.push_back(frame);
  }
  if (frames_.empty()) return true;
  color_.assign(maxColor, 0);
  alpha_.assign(maxAlpha, 0);
  if (DecodeFrame(0)) {
    frames_.clear();
    return true;
  }
  duration_ = 1000.0 / fps;
  return false;
}

bool CMja::DecodeFrame(size_t index) {
  const CFrame& frame = frames_[index];
  if (ReadAt(frame.colorOffset, color_.data(), frame.colorLength)) return true;
  const uint8_t* alpha = nullptr;
  if (HasAlpha()) {
    if (frame.alphaLength == 0) return true;
    // The alpha length field comes right after the colour data, so the alpha bytes begin 4 bytes
    // further on.
    const int64_t alphaOffset = frame.colorOffset + frame.colorLength + kLengthBytes;
    if (ReadAt(alphaOffset, alpha_.data(), frame.alphaLength)) return true;
    alpha = alpha_.data();
  }
  if (jpg_.Decode(surface_.get(), color_.data(), frame.colorLength, alpha, frame.alphaLength)) {
    return true;
  }
  shown_ = static_cast<int>(index);
  return false;
}

void CMja::Update(uint32_t now) {
  if (duration_ == 0) return;
  // A start of 0 means not started: the first call only records the time and leaves frame 0
  // showing.
  if (start_ == 0) {
    start_ = now;
    return;
  }
  const size_t last = frames_.size() - 1;
  // Subtracting as unsigned 32-bit values keeps the elapsed time right when the millisecond clock
  // wraps.
  const double elapsed = static_cast<double>(static_cast<uint32_t>(now - start_));
  // At 25 fps a frame lasts 40 ms, so 130 ms elapsed gives frame 3; the index is clamped to the
  // last frame.
  size_t index = static_cast<size_t>(std::min(std::floor(elapsed / duration_), double(last)));
  if (index >= last) {
    if (loop_) {
      start_ = now;  // the last frame shows now; the next cycle starts from frame 0
    } else {
      duration_ = 0;  // stays on the last frame
    }
    index = last;
  }
  // Skipping the frame already shown avoids decoding it again.
  if (static_cast<int>(index) == shown_) return;
  if (DecodeFrame(index)) {
    duration_ = 0;
    Log(1, "%s: %d 番目のフレームを展開できません。アニメーションを止めます。", file_->GetName(),
        static_cast<int>(index));
  }
}

}  // namespace sorbeth
