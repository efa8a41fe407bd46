/*
 * Implements the process-wide archive table as a function-local singleton whose maps live until
 * Clear; holder ids are positions in holders_, so an id and its path stay paired until Clear
 * empties both. The root archive path survives Clear.
 */
#include "file/ArchiveTable.h"

#include "file/DiskFiles.h"

namespace sorbeth {

CArchiveTable& CArchiveTable::Instance() {
  static CArchiveTable table;
  return table;
}

const CArchiveEntries* CArchiveTable::Find(const std::string& path) const {
  auto it = archives_.find(path);
  return it == archives_.end() ? nullptr : &it->second;
}

CArchiveEntries& CArchiveTable::Insert(const std::string& path) {
  return archives_[path];
}

uint32_t CArchiveTable::HolderId(const std::string& filePath) {
  // A new path takes the current size as its id: the first gets 0, then is pushed, so
  // HolderPath(0) returns it; a repeated path returns its old id and adds nothing.
  auto [it, added] = holderIds_.try_emplace(filePath, static_cast<uint32_t>(holders_.size()));
  if (added) holders_.push_back(filePath);
  return it->second;
}

void CArchiveTable::Clear() {
  archives_.clear();
  missing_.clear();
  holders_.clear();
  holderIds_.clear();
}

void ClearArchiveCaches() {
  CArchiveTable::Instance().Clear();
  ClearDirectoryCache();
}

const std::string& GetRootArchivePath() {
  return CArchiveTable::Instance().RootArchivePath();
}

void SetRootArchivePath(const std::string& path) {
  CArchiveTable::Instance().SetRootArchivePath(path);
}

}  // namespace sorbeth
