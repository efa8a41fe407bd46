// Helpers of the graphics tests: image files from a folder, patterned surfaces, exact image
// comparison that writes the images of a failure next to the test's output.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "graphics/GraphicLoader.h"
#include "graphics/Surface.h"

namespace sorbeth::test {

// Opens names below a folder of this machine (the file layer's place in the engine).
class CFolderImageSource : public IImageFileSource {
 public:
  explicit CFolderImageSource(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::unique_ptr<IImageStream> Open(const std::string& name) override;
  int opens = 0;  // successful opens

 private:
  std::filesystem::path folder_;
};

// A deterministic pattern with runs of 0 and 255 among random bytes.
void FillPattern(CSurface& s, ISurface::PIXEL_BITS bits, int width, int height, uint32_t seed);

// "" when both have the same size, format and bytes; otherwise the first difference, and the two
// images and a difference image are written as `name`-actual/expected/diff.png in the working
// folder.
std::string CompareImages(const ISurface& actual, const ISurface& expected,
                          const std::string& name);

// Decodes a file with the loader of its extension; true on failure.
bool LoadImageFile(const std::filesystem::path& path, ISurface& out);

}  // namespace sorbeth::test
