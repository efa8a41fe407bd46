// A read-only binary file on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "file/DiskFiles.h"

namespace sorbeth {

class CFile {
 public:
  CFile() = default;
  virtual ~CFile() = default;
  // Copies would share one stream; Clone makes an independent object instead.
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // A new object of the same class. With `copyState` it is open on the same file at the same
  // position, under the same name; the two objects then read independently (the file is opened a
  // second time, so neither can close the other's stream).
  virtual std::unique_ptr<CFile> Clone(bool copyState) const;

  // Closes any open stream, then opens `path` for binary reading relative to the current
  // directory, with the disk-name adaptations of DiskFiles.h. True on failure.
  virtual bool Open(const std::string& path);
  // Bytes read; 0 when no stream is open.
  virtual size_t Read(void* buffer, size_t count);
  // Origins: 0 from the start, 1 from the current position, 2 from the end. 0 on success,
  // nonzero on failure, -1 when no stream is open.
  virtual int Seek(int64_t offset, int origin);
  // The current position, or -1.
  virtual int64_t Tell();
  // The size in bytes, or -1.
  virtual int64_t GetSize();
  // 0 on success, -1 when nothing was open. Clears the name.
  virtual int Close();

  // The name given to the last successful Open.
  const std::string& GetName() const { return name_; }
  bool IsOpen() const { return stream_ != nullptr; }
  // The open stream (still owned by this object), or null.
  FILE* GetStream() const { return stream_.get(); }

 protected:
  // Opens this object on the disk file `diskPath` (exact spelling) at `position`. True on failure.
  bool ReopenAt(const std::string& diskPath, int64_t position);
  // Gives `target` this object's stream state (see Clone).
  void CopyStateTo(CFile& target) const;

  FileStream stream_;
  std::string name_;
  std::string diskPath_;  // the path the stream was opened under
};

}  // namespace sorbeth
