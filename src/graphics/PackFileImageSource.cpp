/*
 * Adapts the file layer's CSorbethPackFile to the image loaders' stream interface. Open returns
 * null when the file cannot be opened, otherwise a stream that owns the open file. Seek follows
 * the true-on-failure convention, and Tell and GetSize report negative file results as 0.
 */
#include "graphics/PackFileImageSource.h"

#include <cstdint>

namespace sorbeth {

namespace {

// An open file of the file layer as the loaders' stream.
class CFileImageStream : public IImageStream {
 public:
  explicit CFileImageStream(std::unique_ptr<CFile> file) : file_(std::move(file)) {}
  size_t Read(void* buffer, size_t count) override { return file_->Read(buffer, count); }
  bool Seek(uint64_t position) override {
    // Positions past INT64_MAX fail rather than wrap to a negative offset.
    if (position > static_cast<uint64_t>(INT64_MAX)) return true;
    // Any non-zero result from the file's Seek is reported as failure.
    return file_->Seek(static_cast<int64_t>(position), 0) != 0;
  }
  uint64_t Tell() const override {
    const int64_t position = file_->Tell();
    return position < 0 ? 0 : static_cast<uint64_t>(position);
  }
  uint64_t GetSize() const override {
    const int64_t size = file_->GetSize();
    return size < 0 ? 0 : static_cast<uint64_t>(size);
  }

 private:
  std::unique_ptr<CFile> file_;
};

}  // namespace

std::unique_ptr<IImageStream> CPackFileImageSource::Open(const std::string& name) {
  auto file = std::make_unique<CSorbethPackFile>();
  if (file->Open(name)) return nullptr;
  return std::make_unique<CFileImageStream>(std::move(file));
}

}  // namespace sorbeth
