#include "file/MemoryFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sorbeth {

std::unique_ptr<CFile> CMemoryFile::Clone(bool) const {
  return std::make_unique<CFile>();
}

bool CMemoryFile::Open(const std::string&) {
  return true;
}

size_t CMemoryFile::Read(void* buffer, size_t count) {
  // An empty read may come with no buffer at all (the data of an empty vector).
  if (count == 0 || position_ >= bytes_.size()) return 0;
  const size_t n = std::min(count, bytes_.size() - position_);
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

int CMemoryFile::Seek(int64_t offset, int origin) {
  const int64_t base = origin == 0   ? 0
                       : origin == 1 ? static_cast<int64_t>(position_)
                       : origin == 2 ? static_cast<int64_t>(bytes_.size())
                                     : -1;
  if (base < 0) return -1;
  if (offset < -base || offset > std::numeric_limits<int64_t>::max() - base) return -1;
  position_ = static_cast<size_t>(base + offset);
  return 0;
}

int CMemoryFile::Close() {
  bytes_.clear();
  position_ = 0;
  return 0;
}

}  // namespace sorbeth
