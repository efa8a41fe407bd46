// Image loaders and the byte sources they read from.
//
// The loaders do not open files themselves: they read from an IImageStream, and CGraphicLoaders
// opens names through an IImageFileSource, which the engine binds to its file layer (loose files
// and archives). CMemoryImageStream reads from bytes already in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Surface.h"

namespace sorbeth {

// An open file, read from the start or from any position.
class IImageStream {
 public:
  virtual ~IImageStream() = default;
  // Reads up to `count` bytes; returns how many were read (0 at the end or on an error).
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Moves to an absolute position; true on failure.
  virtual bool Seek(uint64_t position) = 0;
  virtual uint64_t Tell() const = 0;
  virtual uint64_t GetSize() const = 0;
};

// Opens game files by name.
class IImageFileSource {
 public:
  virtual ~IImageFileSource() = default;
  // The opened file, or null when it cannot be opened.
  virtual std::unique_ptr<IImageStream> Open(const std::string& name) = 0;
};

class CMemoryImageStream : public IImageStream {
 public:
  // Reads `size` bytes at `data`, which must outlive the stream.
  CMemoryImageStream(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  // Reads its own copy of `bytes`.
  explicit CMemoryImageStream(std::string bytes)
      : owned_(std::move(bytes)),
        data_(reinterpret_cast<const uint8_t*>(owned_.data())),
        size_(owned_.size()) {}

  size_t Read(void* buffer, size_t count) override;
  bool Seek(uint64_t position) override;
  uint64_t Tell() const override { return position_; }
  uint64_t GetSize() const override { return size_; }

 private:
  std::string owned_;
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Reads the whole stream from its start into `out`; true on failure (or above `maxSize` bytes).
bool ReadWholeStream(IImageStream& stream, std::string& out, uint64_t maxSize);

class IGraphicLoader {
 public:
  virtual ~IGraphicLoader() = default;
  // The file extensions this loader claims.
  virtual void GetExtensions(std::vector<std::string>& list) const = 0;
  // Decodes the stream (read from its current position) into `surface`; true on failure.
  virtual bool Load(ISurface* surface, IImageStream& file) = 0;
};

}  // namespace sorbeth
