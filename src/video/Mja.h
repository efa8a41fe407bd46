// ".mja" frame-sequence animations: JPEG pictures, each optionally with a JPEG alpha plane, shown
// at a fixed frame rate, once or looped. The layer that shows one calls Update once per frame.
//
// File layout (integers unsigned 32-bit little-endian):
//   0  "MJA"
//   3  flags: bit 0 set = every frame carries an alpha image
//   4  frames per second (a frame lasts 1000 / fps milliseconds)
//   8  frames until the end of the file: colour length n, n bytes of a JPEG picture; when flagged,
//      alpha length m, m bytes of a one-component JPEG of the same size.
//
// The whole index is checked when the file is opened: a frame whose data runs past the end of the
// file, a frame rate of 0 or above kMaxFrameRate, a file without frames or a first frame that does
// not decode are refused. The two read buffers are as large as the largest colour and the largest
// alpha image, which the file's size bounds. Any CFile reads it, so a byte buffer does too
// (CMemoryFile).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/File.h"
#include "graphics/Jpg.h"
#include "graphics/Surface.h"

namespace sorbeth {

class CMja {
 public:
  static constexpr uint8_t kAlphaFlag = 1;
  // Frames shorter than a millisecond cannot be told apart on the engine's millisecond clock.
  static constexpr uint32_t kMaxFrameRate = 1000;

  struct CFrame {
    int64_t colorOffset = 0;
    uint32_t colorLength = 0;
    uint32_t alphaLength = 0;  // the alpha data follows the colour data and its 4-byte length
  };

  virtual ~CMja() = default;

  // Reads the header and the frame index of `file` (from its start) and decodes frame 0 into
  // `surface`: PIXEL_A8R8G8B8 when the frames carry alpha, PIXEL_X8R8G8B8 (opaque) otherwise.
  // True on failure.
  virtual bool Open(std::shared_ptr<ISurface> surface, std::shared_ptr<CFile> file, bool loop);
  // Shows the frame of `now` (milliseconds of the engine clock). The first call starts the
  // animation; a looping animation starts over once its last frame is reached, otherwise it stays
  // on its last frame. A frame that does not decode stops the animation where it is (logged once).
  virtual void Update(uint32_t now);

  size_t FrameCount() const { return frames_.size(); }
  const std::vector<CFrame>& Frames() const { return frames_; }
  bool HasAlpha() const { return (flags_ & kAlphaFlag) != 0; }
  // Milliseconds per frame; 0 once the animation has stopped.
  double FrameDuration() const { return duration_; }
  // The frame in the surface, -1 before Open.
  int ShownFrame() const { return shown_; }

 private:
  bool ReadAt(int64_t offset, void* buffer, size_t count);
  bool ReadLength(int64_t offset, uint32_t& value);
  bool DecodeFrame(size_t index);

  CJpg jpg_;
  std::shared_ptr<ISurface> surface_;
  std::shared_ptr<CFile> file_;
  uint8_t flags_ = 0;
  std::vector<CFrame> frames_;
  bool loop_ = false;
  uint32_t start_ = 0;  // 0: not started
  double duration_ = 0;
  std::vector<uint8_t> color_;
  std::vector<uint8_t> alpha_;
  int shown_ = -1;
};

}  // namespace sorbeth
