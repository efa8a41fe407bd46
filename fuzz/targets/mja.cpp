// ".mja" animations: the header and frame index, then every frame decoded in turn as the layer's
// clock would show them (looped, so the last frame starts a second cycle).
#include "video/Mja.h"
#include "FuzzInput.h"
#include "file/MemoryFile.h"
#include "graphics/Surface.h"

using namespace sorbeth;

namespace {

// Frames decoded per input at most, so that a file of many tiny frames stays fast.
constexpr size_t kMaxFramesDecoded = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto surface = std::make_shared<CSurface>();
  CMja mja;
  auto file =
      CMemoryFile::OpenBytes("fuzz.mja", std::string(reinterpret_cast<const char*>(data), size));
  if (mja.Open(surface, file, true)) return 0;
  fuzz::Require(mja.FrameCount() > 0, "an opened animation has frames");
  for (const CMja::CFrame& frame : mja.Frames()) {
    fuzz::Require(frame.colorOffset >= 8 &&
                      uint64_t(frame.colorOffset) + frame.colorLength + frame.alphaLength <= size,
                  "every frame lies inside the file");
  }
  fuzz::Require(surface->GetLine(surface->GetHeight() - 1) != nullptr, "frame 0 fills the surface");
  const double duration = mja.FrameDuration();
  fuzz::Require(duration >= 1.0, "a frame lasts a millisecond at least");
  const uint32_t start = 1000;
  mja.Update(start);
  const size_t frames = std::min(mja.FrameCount(), kMaxFramesDecoded);
  for (size_t i = 1; i <= frames; ++i) {
    mja.Update(start + static_cast<uint32_t>(duration * static_cast<double>(i)));
    fuzz::Require(mja.ShownFrame() >= 0 && size_t(mja.ShownFrame()) < mja.FrameCount(),
                  "the frame shown exists");
  }
  return 0;
}
