/*
 * Reads one disk stream opened for binary reading. Open resolves the name through
 * OpenDiskFileForReading and keeps both the given name and the disk path it found; the other
 * methods forward to fread, fseeko and ftello. Clone reopens that disk path at the current
 * position, so the copy gets a stream of its own.
 */
#include "file/File.h"

#include <sys/types.h>

namespace sorbeth {

std::unique_ptr<CFile> CFile::Clone(bool copyState) const {
  auto clone = std::make_unique<CFile>();
  if (copyState) CopyStateTo(*clone);
  return clone;
}

void CFile::CopyStateTo(CFile& target) const {
  // The target is closed first, so on every early return below it stays closed with an empty name.
  target.Close();
  if (!stream_) return;
  // A failed ftello gives a negative value, and the copy then starts at position 0.
  const int64_t position = ftello(stream_.get());
  // ReopenAt returns true on failure; the name is then not copied.
  if (target.ReopenAt(diskPath_, position < 0 ? 0 : position)) return;
  target.name_ = name_;
}

bool CFile::ReopenAt(const std::string& diskPath, int64_t position) {
  Close();
  stream_ = OpenExactDiskFile(diskPath);
  if (!stream_) return true;
  diskPath_ = diskPath;
  if (fseeko(stream_.get(), static_cast<off_t>(position), SEEK_SET) != 0) {
    // A seek failure closes the new stream, so a failed reopen never leaves a stream open at the
    // wrong place.
    Close();
    return true;
  }
  return false;
}

bool CFile::Open(const std::string& path) {
  Close();
  stream_ = OpenDiskFileForReading(path, &diskPath_);
  if (!stream_) return true;
  name_ = path;
  return false;
}

size_t CFile::Read(void* buffer, size_t count) {
  if (!stream_ || count == 0) return 0;
  return std::fread(buffer, 1, count, stream_.get());
}

int CFile::Seek(int64_t offset, int origin) {
  if (!stream_) return -1;
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  return fseeko(stream_.get(), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

int64_t CFile::Tell() {
  if (!stream_) return -1;
  return ftello(stream_.get());
}

int64_t CFile::GetSize() {
  // These qualified calls keep GetSize on the raw stream even when a subclass overrides Tell and
  // Seek.
  const int64_t position = CFile::Tell();
  if (position < 0) return -1;
  if (CFile::Seek(0, 2) != 0) return -1;
  const int64_t size = CFile::Tell();
  // A failure to restore the position is ignored, and the size is still returned.
  CFile::Seek(position, 0);
  return size;
}

int CFile::Close() {
  name_.clear();
  diskPath_.clear();
  if (!stream_) return -1;
  stream_.reset();
  return 0;
}

}  // namespace sorbeth
