// The image loaders' file source bound to the file layer: names are opened as game files, loose
// on disk or inside the archives.
#pragma once

#include <memory>
#include <string>

#include "file/FileFactory.h"
#include "graphics/GraphicLoader.h"

namespace sorbeth {

class CPackFileImageSource : public IImageFileSource {
 public:
  explicit CPackFileImageSource(
      std::shared_ptr<CFileFactory> factory = std::make_shared<CSorbethPackFileFactory>())
      : factory_(std::move(factory)) {}
  std::unique_ptr<IImageStream> Open(const std::string& name) override;

 private:
  std::shared_ptr<CFileFactory> factory_;
};

}  // namespace sorbeth
