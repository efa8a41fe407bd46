// The image loaders' file source bound to the file layer: names are opened as game files, loose
// on disk or inside the archives.
#pragma once

#include <memory>
#include <string>

#include "file/PackFile.h"
#include "graphics/GraphicLoader.h"

namespace sorbeth {

class CPackFileImageSource : public IImageFileSource {
 public:
  std::unique_ptr<IImageStream> Open(const std::string& name) override;
};

}  // namespace sorbeth
