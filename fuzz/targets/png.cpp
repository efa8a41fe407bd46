// PNG images: decoded streaming from the file and from a copy in memory, and read for their
// header and text only.
#include "graphics/Png.h"
#include "FuzzInput.h"
#include "graphics/Surface.h"

using namespace sorbeth;

namespace {

void CheckDecoded(bool failed, CSurface& surface) {
  if (failed) return;
  fuzz::Require(surface.GetWidth() > 0 && surface.GetHeight() > 0, "a decoded image has pixels");
  fuzz::Require(surface.GetLine(surface.GetHeight() - 1) != nullptr, "every row exists");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPng png;
  for (bool wholeFile : {false, true}) {
    png.SetReadWholeFile(wholeFile);
    CMemoryImageStream stream(data, size);
    CSurface surface;
    CheckDecoded(png.Load(&surface, stream), surface);
  }
  CMemoryImageStream header(data, size);
  png.Load(nullptr, header);
  return 0;
}
