/*
 * Picks an image decoder: each attempt rewinds the stream and tries one loader, and the first
 * success wins. LoadFile first tries loaders claiming the opened name's extension, then every
 * loader, then each loader's extensions appended to the name.
 */
#include "graphics/GraphicLoaders.h"

#include <algorithm>

namespace sorbeth {

bool CGraphicLoaders::Try(IGraphicLoader& loader, ISurface* surface, IImageStream& file) {
  // Rewinding before each loader keeps one failed loader's partial reads from shifting the next
  // loader's start.
  return file.Seek(0) || loader.Load(surface, file);
}

bool CGraphicLoaders::Load(ISurface* surface, IImageStream& file) {
  for (const auto& loader : loaders_) {
    if (!Try(*loader, surface, file)) return false;
  }
  return true;
}

bool CGraphicLoaders::AddLoader(std::shared_ptr<IGraphicLoader> loader) {
  // Duplicates are detected by pointer identity, not by the loaders' types.
  if (!loader || std::find(loaders_.begin(), loaders_.end(), loader) != loaders_.end()) return true;
  loaders_.push_back(std::move(loader));
  return false;
}

bool CGraphicLoaders::LoadFile(ISurface* surface, const std::string& name) {
  if (!files_) return true;
  if (std::unique_ptr<IImageStream> file = files_->Open(name)) {
    // The extension is the text after the last dot, compared case-sensitively with each loader's
    // list.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
      const std::string extension = name.substr(dot + 1);
      for (const auto& loader : loaders_) {
        std::vector<std::string> extensions;
        loader->GetExtensions(extensions);
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end() &&
            !Try(*loader, surface, *file)) {
          return false;
        }
      }
    }
    // This retries every loader, including those already tried by extension.
    if (!Load(surface, *file)) return false;
  }
  // This is also reached when `name` opened but no loader could decode it.
  for (const auto& loader : loaders_) {
    std::vector<std::string> extensions;
    loader->GetExtensions(extensions);
    for (const std::string& extension : extensions) {
      std::unique_ptr<IImageStream> file = files_->Open(name + "." + extension);
      if (file && !Try(*loader, surface, *file)) return false;
    }
  }
  return true;
}

}  // namespace sorbeth
