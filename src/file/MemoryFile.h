// Files held in memory: a named set of byte strings read like files on disk. Readers of outside
// bytes take a CFile, so this is how a test or a fuzz target hands them a buffer, and how a
// reader that looks for a sibling file (by Clone and Open) finds it among the same set.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "file/File.h"

namespace sorbeth {

class CMemoryFile : public CFile {
 public:
  using Files = std::map<std::string, std::string>;

  explicit CMemoryFile(std::shared_ptr<const Files> files) : files_(std::move(files)) {}
  // A set of one file holding `bytes`, opened (a reader run on a byte buffer).
  explicit CMemoryFile(std::string bytes);
  // A set of one file, `name` holding `bytes`, opened.
  static std::shared_ptr<CMemoryFile> OpenBytes(const std::string& name, std::string bytes);

  // A file on the same set (open on the same file at the same position with `copyState`).
  std::unique_ptr<CFile> Clone(bool copyState) const override;
  // Opens the file of the set named exactly `name`. True when there is none.
  bool Open(const std::string& name) override;
  size_t Read(void* buffer, size_t count) override;
  int Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  int64_t GetSize() override;
  int Close() override;

 private:
  std::shared_ptr<const Files> files_;
  const std::string* bytes_ = nullptr;  // the open file, inside files_
  int64_t position_ = 0;
};

}  // namespace sorbeth
