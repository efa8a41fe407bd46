// JPEG images. The first byte picks the use: even, an image file as the loader reads it; odd, a
// movie frame: a colour JPEG, the line "#alpha", and the JPEG of its alpha plane.
#include "FuzzInput.h"
#include "graphics/Jpg.h"
#include "graphics/Surface.h"

using namespace sorbeth;

namespace {

// Images above this many pixels are left to the regression tests: under the sanitizers a surface
// of up to a gigabyte costs a second to map and poison, which would starve the search of the
// parsers that the fuzzer is here for.
constexpr uint64_t kMaxFuzzedPixels = uint64_t{4096} * 4096;

// Whether a frame header (start-of-frame marker) anywhere in the bytes declares more pixels.
bool DeclaresHugeImage(std::string_view bytes) {
  for (size_t i = 0; i + 9 <= bytes.size(); ++i) {
    const auto marker = static_cast<uint8_t>(bytes[i + 1]);
    if (static_cast<uint8_t>(bytes[i]) != 0xFF || marker < 0xC0 || marker > 0xCF ||
        marker == 0xC4 || marker == 0xC8 || marker == 0xCC) {
      continue;
    }
    auto at = [&](size_t k) { return uint64_t{static_cast<uint8_t>(bytes[i + k])}; };
    if ((at(5) << 8 | at(6)) * (at(7) << 8 | at(8)) > kMaxFuzzedPixels) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || DeclaresHugeImage(fuzz::AsText(data, size))) return 0;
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
