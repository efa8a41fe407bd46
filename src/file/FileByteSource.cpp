/*
 * Adapts a shared CFile to IByteSource: -1 when there is no file, and Seek returns true on
 * failure.
 */
#include "file/FileByteSource.h"

namespace sorbeth {

int64_t CFileByteSource::Read(void* buffer, size_t count) {
  if (!file_) return -1;
  return static_cast<int64_t>(file_->Read(buffer, count));
}

bool CFileByteSource::Seek(int64_t offset) {
  return !file_ || offset < 0 || file_->Seek(offset, 0) != 0;
}

}  // namespace sorbeth
