// A read-only file whose bytes are already in memory: a reader written against CFile can take
// bytes that did not come from the disk or an archive (tests, fuzzing).
#pragma once

#include <memory>
#include <string>

#include "file/File.h"

namespace sorbeth {

class CMemoryFile : public CFile {
 public:
  CMemoryFile() = default;
  explicit CMemoryFile(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  explicit CMemoryFile(std::string bytes)
      : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}

  std::unique_ptr<CFile> Clone(bool copyState) const override;
  // Memory files are not found by name: always fails.
  bool Open(const std::string& path) override;
  size_t Read(void* buffer, size_t count) override;
  int Seek(int64_t offset, int origin) override;
  int64_t Tell() override { return bytes_ ? static_cast<int64_t>(position_) : -1; }
  int64_t GetSize() override { return bytes_ ? static_cast<int64_t>(bytes_->size()) : -1; }
  // Drops the bytes.
  int Close() override;

 private:
  std::shared_ptr<const std::string> bytes_;
  size_t position_ = 0;
};

}  // namespace sorbeth
