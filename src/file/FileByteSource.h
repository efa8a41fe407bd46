// A game file (loose or inside an archive) as the byte source the movie decoder reads.
#pragma once

#include <memory>

#include "file/File.h"
#include "platform/MovieDecoder.h"

namespace sorbeth {

class CFileByteSource : public IByteSource {
 public:
  // `file` is open; the source reads it from its current position.
  explicit CFileByteSource(std::shared_ptr<CFile> file) : file_(std::move(file)) {}

  int64_t Read(void* buffer, size_t count) override;
  bool Seek(int64_t offset) override;
  int64_t Size() override { return file_ ? file_->GetSize() : -1; }

 private:
  std::shared_ptr<CFile> file_;
};

}  // namespace sorbeth
