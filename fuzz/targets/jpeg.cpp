// JPEG images. The first byte picks the use: even, an image file as the loader reads it; odd, a
// movie frame: a colour JPEG, the line "#alpha", and the JPEG of its alpha plane.
#include "FuzzInput.h"
#include "graphics/Jpg.h"
#include "graphics/Surface.h"

using namespace sorbeth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CJpg jpg;
  CSurface surface;
  bool failed = true;
  if (data[0] % 2 == 0) {
    CMemoryImageStream stream(data + 1, size - 1);
    failed = jpg.Load(&surface, stream);
  } else {
    const std::vector<std::string_view> pieces =
        fuzz::SplitInput(fuzz::AsText(data + 1, size - 1), "\n#alpha\n", 2);
    const std::string_view alpha = pieces.size() == 2 ? pieces[1] : std::string_view();
    failed =
        jpg.Decode(&surface, reinterpret_cast<const uint8_t*>(pieces[0].data()), pieces[0].size(),
                   pieces.size() == 2 ? reinterpret_cast<const uint8_t*>(alpha.data()) : nullptr,
                   alpha.size());
  }
  if (!failed) {
    fuzz::Require(surface.GetWidth() > 0 && surface.GetHeight() > 0, "a decoded image has pixels");
    fuzz::Require(surface.GetLine(surface.GetHeight() - 1) != nullptr, "every row exists");
  }
  return 0;
}
