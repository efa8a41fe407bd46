/*
 * Serves file reads from byte strings in a shared, immutable map from name to bytes. Open points
 * bytes_ at one value of the map and resets the position; Read, Seek and Tell then work on
 * position_. Clone shares the map, so a copy can open sibling names or go on from the same
 * position.
 */
#include "file/MemoryFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sorbeth {

std::shared_ptr<CMemoryFile> CMemoryFile::OpenBytes(const std::string& name, std::string bytes) {
  auto files = std::make_shared<Files>();
  (*files)[name] = std::move(bytes);
  auto file = std::make_shared<CMemoryFile>(std::move(files));
  // The name was just inserted, so this Open finds it.
  file->Open(name);
  return file;
}

CMemoryFile::CMemoryFile(std::string bytes)
    : files_(std::make_shared<const Files>(Files{{std::string(), std::move(bytes)}})) {
  Open(std::string());
}

std::unique_ptr<CFile> CMemoryFile::Clone(bool copyState) const {
  auto clone = std::make_unique<CMemoryFile>(files_);
  if (copyState && bytes_) {
    // The clone points at the same string inside the map; the map lives as long as the clone holds
    // files_.
    clone->bytes_ = bytes_;
    clone->position_ = position_;
    clone->name_ = name_;
  }
  return clone;
}

bool CMemoryFile::Open(const std::string& name) {
  Close();
  if (!files_) return true;
  auto it = files_->find(name);
  if (it == files_->end()) return true;
  bytes_ = &it->second;
  position_ = 0;
  name_ = name;
  return false;
}

size_t CMemoryFile::Read(void* buffer, size_t count) {
  if (!bytes_ || position_ >= static_cast<int64_t>(bytes_->size())) return 0;
  // For size 10, position 7 and count 5, n is 3.
  const size_t n = std::min(count, bytes_->size() - static_cast<size_t>(position_));
  if (n == 0) return 0;  // a read of nothing may come with no buffer at all
  std::memcpy(buffer, bytes_->data() + position_, n);
  position_ += static_cast<int64_t>(n);
  return n;
}

int CMemoryFile::Seek(int64_t offset, int origin) {
  if (!bytes_) return -1;
  const int64_t size = static_cast<int64_t>(bytes_->size());
  int64_t base;
  switch (origin) {
    case 0:
      base = 0;
      break;
    case 1:
      base = position_;
      break;
    case 2:
      base = size;
      break;
    default:
      return -1;
  }
  // Like a disk file, a position past the end is allowed (reads there return nothing).
  if (offset < -base || offset > INT64_MAX - base) return -1;
  position_ = base + offset;
  return 0;
}

int64_t CMemoryFile::Tell() {
  return bytes_ ? position_ : -1;
}

int64_t CMemoryFile::GetSize() {
  return bytes_ ? static_cast<int64_t>(bytes_->size()) : -1;
}

int CMemoryFile::Close() {
  name_.clear();
  // The name is cleared even when nothing was open.
  if (!bytes_) return -1;
  bytes_ = nullptr;
  position_ = 0;
  return 0;
}

}  // namespace sorbeth
