// Writing a file so that it is always whole. Every file the engine and its tools write (the
// persistent files, screenshots, captured frames, copies made by the `file` tag, packed archives)
// goes through here: the bytes go to a hidden temporary file in the target's own folder
// (".<name>.tmp-XXXXXX"), which is flushed to the disk and then renamed over the target. Killed at
// any moment, the writer leaves the old file or the new one, never a part of either; the
// temporary a killed write leaves behind is removed by the next write of the same file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "file/DiskFiles.h"

namespace sorbeth {

class CAtomicFile {
 public:
  CAtomicFile() = default;
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;
  // A write that was not committed is abandoned: its temporary file goes, the target stays.
  ~CAtomicFile();

  // Starts writing the disk file `diskPath` (exact spelling; its folder must exist). True on
  // failure, with the reason in Error().
  bool Begin(const std::string& diskPath);
  // True on failure; the write is then abandoned at Commit.
  bool Write(const void* data, size_t size);
  // Flushes the bytes to the disk and puts them in the target's place. True on failure: the target
  // keeps its old content and the temporary is removed.
  bool Commit();
  // Ends the write without touching the target.
  void Abandon();

  const std::string& Error() const { return error_; }
  // The name temporaries of `fileName` start with.
  static std::string TemporaryPrefix(std::string_view fileName);

 private:
  bool Fail(const std::string& what);

  FileStream stream_;
  std::string target_;
  std::string temporary_;
  std::string error_;
  bool failed_ = false;
};

// Writes `bytes` as the disk file `diskPath` through CAtomicFile. True on failure.
bool WriteFileAtomically(const std::string& diskPath, std::string_view bytes);

}  // namespace sorbeth
