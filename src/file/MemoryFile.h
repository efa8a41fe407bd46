// A read-only file whose bytes are already in memory. Readers written against CFile (the archive
// index reader) take it as they take a disk file, so they can be run on a byte buffer.
#pragma once

#include <string>

#include "file/File.h"

namespace sorbeth {

class CMemoryFile : public CFile {
 public:
  explicit CMemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

  // A closed disk file: the copy of the bytes is not what a clone of a game file would be.
  std::unique_ptr<CFile> Clone(bool copyState) const override;
  // A memory file names nothing on disk: it cannot be reopened.
  bool Open(const std::string& path) override;
  size_t Read(void* buffer, size_t count) override;
  // A target before the first byte fails; one past the end is kept (reads from there give 0).
  int Seek(int64_t offset, int origin) override;
  int64_t Tell() override { return static_cast<int64_t>(position_); }
  int64_t GetSize() override { return static_cast<int64_t>(bytes_.size()); }
  int Close() override;

 private:
  std::string bytes_;
  size_t position_ = 0;
};

}  // namespace sorbeth
