#include "file/MemoryFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sorbeth {

std::unique_ptr<CFile> CMemoryFile::Clone(bool copyState) const {
  auto copy = std::make_unique<CMemoryFile>();
  if (copyState) {
    copy->bytes_ = bytes_;
    copy->position_ = position_;
  }
  return copy;
}

bool CMemoryFile::Open(const std::string&) {
  return true;
}

size_t CMemoryFile::Read(void* buffer, size_t count) {
  if (!bytes_ || position_ >= bytes_->size()) return 0;
  const size_t n = std::min(count, bytes_->size() - position_);
  std::memcpy(buffer, bytes_->data() + position_, n);
  position_ += n;
  return n;
}

int CMemoryFile::Seek(int64_t offset, int origin) {
  if (!bytes_) return -1;
  int64_t base = 0;
  if (origin == 1) base = static_cast<int64_t>(position_);
  if (origin == 2) base = static_cast<int64_t>(bytes_->size());
  if (origin < 0 || origin > 2) return -1;
  // Like a disk file: a position past the end is allowed, one before the start is not.
  if (offset < -base || offset > INT64_MAX - base) return -1;
  position_ = static_cast<size_t>(base + offset);
  return 0;
}

int CMemoryFile::Close() {
  if (!bytes_) return -1;
  bytes_.reset();
  position_ = 0;
  return 0;
}

}  // namespace sorbeth
