// Shared, use-counted images by name, with a byte-budgeted first-in-first-out cache of the
// images no layer uses any more.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "graphics/GraphicLoaders.h"
#include "graphics/Surface.h"

namespace sorbeth {

class CSurfaceManager {
 public:
  using SurfaceMap = std::map<std::string, std::shared_ptr<ISurface>>;

  // `cacheLimit` in bytes (the setting ini.SurfaceCacheSize); 0 caches nothing.
  CSurfaceManager(std::shared_ptr<ISurfaceFactory> factory,
                  std::shared_ptr<CGraphicLoaders> loaders, int64_t cacheLimit);
  virtual ~CSurfaceManager() = default;

  // The image of that name: shared when active, revived when cached, else decoded (after trimming
  // the cache). Empty when it cannot be loaded.
  virtual std::shared_ptr<ISurface> GetSurface(const std::string& name);
  // One user fewer. At the last release the surface is cached, or dropped when the total is over
  // the limit. Surfaces the manager does not count as active are ignored.
  virtual void ReleaseSurface(const ISurface* surface);
  virtual void PurgeCached(const std::string& name);
  virtual void ClearCache();
  virtual const SurfaceMap& GetActiveSurfaces() const { return active_; }
  virtual const SurfaceMap& GetCachedSurfaces() const { return cached_; }
  // Drops the oldest cached surfaces while the total is over the limit.
  virtual void TrimCache();

  int64_t GetTotalBytes() const { return total_; }
  int GetUseCount(const ISurface* surface) const;
  // Logs at level 3 "Active(%fMB): names" and "Cache (%fMB): names" (each name followed by ", ").
  void LogReport() const;

 private:
  void DropCached(const std::string& name);

  std::shared_ptr<ISurfaceFactory> factory_;
  std::shared_ptr<CGraphicLoaders> loaders_;
  int64_t limit_;
  int64_t total_ = 0;
  SurfaceMap active_;
  std::map<const ISurface*, std::string> names_;
  std::map<const ISurface*, int> useCounts_;
  SurfaceMap cached_;
  std::deque<std::string> cacheOrder_;
};

}  // namespace sorbeth
