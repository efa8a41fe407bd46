/*
 * Keeps each loaded image once by name. active_ maps names to surfaces in use, names_ and
 * useCounts_ map each active surface back to its name and user count, and cached_ with cacheOrder_
 * holds unused surfaces in release order. Each GetSurface that returns a surface is balanced by
 * one ReleaseSurface. total_ counts the bytes of active and cached surfaces: it grows when a file
 * is decoded and shrinks only when a surface is dropped, at release or from the cache.
 */
#include "graphics/SurfaceManager.h"

#include <algorithm>

#include "base/Log.h"

namespace sorbeth {

CSurfaceManager::CSurfaceManager(std::shared_ptr<ISurfaceFactory> factory,
                                 std::shared_ptr<CGraphicLoaders> loaders, int64_t cacheLimit)
    : factory_(std::move(factory)), loaders_(std::move(loaders)), limit_(cacheLimit) {}

std::shared_ptr<ISurface> CSurfaceManager::GetSurface(const std::string& name) {
  if (auto it = active_.find(name); it != active_.end()) {
    ++useCounts_[it->second.get()];
    return it->second;
  }
  if (auto it = cached_.find(name); it != cached_.end()) {
    std::shared_ptr<ISurface> surface = it->second;
    cached_.erase(it);
    // cacheOrder_ holds each cached name exactly once, kept in step with cached_ by ReleaseSurface
    // and DropCached. The revived surface's bytes stay in total_, because they were counted at
    // decode.
    cacheOrder_.erase(std::find(cacheOrder_.begin(), cacheOrder_.end(), name));
    active_[name] = surface;
    names_[surface.get()] = name;
    useCounts_[surface.get()] = 1;
    return surface;
  }
  // Room is made before decoding, and the new image is counted after it, so the total may end
  // above the limit.
  TrimCache();
  if (!factory_ || !loaders_) return nullptr;
  std::shared_ptr<ISurface> surface = factory_->Create();
  // A true result from LoadFile means the load failed; a surface that failed to load is never
  // counted or kept.
  if (!surface || loaders_->LoadFile(surface.get(), name)) return nullptr;
  active_[name] = surface;
  names_[surface.get()] = name;
  useCounts_[surface.get()] = 1;
  total_ += surface->GetBufferSize();
  return surface;
}

void CSurfaceManager::ReleaseSurface(const ISurface* surface) {
  auto count = useCounts_.find(surface);
  if (count == useCounts_.end()) return;
  if (--count->second > 0) return;
  auto name = names_.find(surface);
  auto entry = active_.find(name->second);
  // With a limit of 0, releasing a 4 MB surface finds total_ above 0, so the surface is dropped
  // and its bytes subtracted rather than cached.
  if (total_ > limit_) {
    total_ -= surface->GetBufferSize();
  } else {
    cached_[name->second] = entry->second;
    cacheOrder_.push_back(name->second);
  }
  active_.erase(entry);
  names_.erase(name);
  useCounts_.erase(count);
}

void CSurfaceManager::DropCached(const std::string& name) {
  auto it = cached_.find(name);
  if (it == cached_.end()) return;
  total_ -= it->second->GetBufferSize();
  cached_.erase(it);
  cacheOrder_.erase(std::find(cacheOrder_.begin(), cacheOrder_.end(), name));
}

void CSurfaceManager::PurgeCached(const std::string& name) {
  DropCached(name);
}

void CSurfaceManager::ClearCache() {
  while (!cacheOrder_.empty()) DropCached(cacheOrder_.front());
}

// cacheOrder_.front is the surface released longest ago; a revived and re-released surface moves
// to the back.
void CSurfaceManager::TrimCache() {
  while (total_ > limit_ && !cacheOrder_.empty()) DropCached(cacheOrder_.front());
}

int CSurfaceManager::GetUseCount(const ISurface* surface) const {
  auto it = useCounts_.find(surface);
  return it == useCounts_.end() ? 0 : it->second;
}

void CSurfaceManager::LogReport() const {
  auto line = [](const SurfaceMap& surfaces, double& megabytes) {
    std::string names;
    int64_t bytes = 0;
    for (const auto& [name, surface] : surfaces) {
      bytes += surface->GetBufferSize();
      names += name + ", ";
    }
    // Dividing by 1024 twice gives mebibytes: 3145728 bytes logs as 3.000000.
    megabytes = static_cast<double>(bytes) / 1024 / 1024;
    return names;
  };
  double activeMb = 0, cachedMb = 0;
  const std::string activeNames = line(active_, activeMb);
  const std::string cachedNames = line(cached_, cachedMb);
  Log(3, "Active(%fMB): %s", activeMb, activeNames);
  Log(3, "Cache (%fMB): %s", cachedMb, cachedNames);
}

}  // namespace sorbeth
