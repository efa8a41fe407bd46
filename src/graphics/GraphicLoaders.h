// The loader collection: finds an image file by name and picks the decoder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicLoader.h"

namespace sorbeth {

class CGraphicLoaders : public IGraphicLoader {
 public:
  explicit CGraphicLoaders(std::shared_ptr<IImageFileSource> files) : files_(std::move(files)) {}

  // The collection claims no extension of its own.
  void GetExtensions(std::vector<std::string>&) const override {}
  // Tries each loader in order on the file (from its start); the first success wins.
  bool Load(ISurface* surface, IImageStream& file) override;
  // Appends a loader; true (nothing added) when it is null or already present.
  bool AddLoader(std::shared_ptr<IGraphicLoader> loader);
  // Finds and decodes the image `name`; true on failure. An opened file is tried first with the
  // loaders claiming its extension, then with every loader; then `name` + "." + each extension of
  // each loader in order, so a name without extension finds the PNG before the JPEG.
  bool LoadFile(ISurface* surface, const std::string& name);

 private:
  static bool Try(IGraphicLoader& loader, ISurface* surface, IImageStream& file);

  std::shared_ptr<IImageFileSource> files_;
  std::vector<std::shared_ptr<IGraphicLoader>> loaders_;
};

}  // namespace sorbeth
