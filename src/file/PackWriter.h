// Writes `.pfs` archives (any of "pf0" to "pf3", see PackFile.h for the format). The engine only
// reads archives; this is for the sorbeth-pack tool and for tests that need archives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sorbeth {

class CPackWriter {
 public:
  enum class Wrapper {
    kNone,
    kMzHeader,  // behind an executable header whose position 28 holds the archive's offset
    kMzTail,    // behind an executable header; the offset is in the file's last four bytes
  };

  struct CProgress {
    uint64_t bytesDone = 0;
    uint64_t bytesTotal = 0;
    size_t filesDone = 0;
    size_t filesTotal = 0;
  };
  using ProgressFunction = std::function<void(const CProgress&)>;

  // 0 to 3 ("pf0" to "pf3"); 2 unless set.
  void SetVersion(int version) { version_ = version; }
  int Version() const { return version_; }
  // `stub` is the executable the archive is appended to; it must start with "MZ". Empty: a
  // minimal 64-byte header.
  void SetWrapper(Wrapper wrapper, std::string stub = {}) {
    wrapper_ = wrapper;
    stub_ = std::move(stub);
  }

  // Entry names are stored exactly as given (`\` between directories).
  void AddData(std::string name, std::string bytes);
  void AddFile(std::string name, std::string diskPath, uint64_t size);
  // Adds every regular file under `directory`, named by its path relative to it with `\` as the
  // separator; with `namesInCp932` the names (UTF-8 on disk) are stored in CP932 for Shift_JIS
  // games. True on failure, with the reason in `error`.
  bool AddDirectory(const std::string& directory, bool namesInCp932, std::string& error);
  size_t EntryCount() const { return entries_.size(); }

  // The whole archive in memory. True on failure, with the reason in `error`.
  bool Build(std::string& out, std::string& error) const;
  // Writes the archive to `path` through a temporary file in the same directory that replaces
  // `path` only once it is complete. True on failure, with the reason in `error`.
  bool WriteFile(const std::string& path, std::string& error,
                 const ProgressFunction& progress = {}) const;

 private:
  struct CEntry {
    std::string name;
    std::string bytes;     // the data, when it came from memory
    std::string diskPath;  // the data's file, otherwise
    uint64_t size = 0;
    bool fromDisk = false;
  };
  // Everything before the entry data (stub, header, index) and after it (the tail offset), with
  // the entries in the order their data follows.
  struct CLayout {
    std::string head;
    std::string tail;
    std::vector<const CEntry*> order;
    uint64_t dataBytes = 0;
  };
  bool Plan(CLayout& layout, std::string& error) const;
  std::string BuildIndex(const std::vector<const CEntry*>& order, uint64_t dataStart,
                         int64_t offsetBase) const;
  // Streams the archive into `sink` (true on a write failure).
  bool Emit(const CLayout& layout, const std::function<bool(const char*, size_t)>& sink,
            std::string& error, const ProgressFunction& progress) const;

  int version_ = 2;
  Wrapper wrapper_ = Wrapper::kNone;
  std::string stub_;
  std::vector<CEntry> entries_;
};

}  // namespace sorbeth
