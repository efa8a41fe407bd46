// Game file names on this file system, and the operations that write or move on disk.
//
// Inside the engine and the archives, names use `\` between directories. Games are written on a
// case-insensitive file system, often by scenarios in Shift_JIS, so a disk open here:
//   1. converts `\` to `/` and opens the name's own bytes;
//   2. then the name converted from CP932 to UTF-8 (when it is not ASCII and converts cleanly);
//   3. then, for each of those, a case-insensitive match component by component, served from a
//      cached listing of each directory.
// Only regular files open; a directory never does (as on the game's original platform).
//
// The listing cache is dropped for the directories this layer writes into (CreateForWriting,
// DeleteDiskFile) and entirely by ClearDirectoryCache (part of the `file` tag's cache clearing).
// Files that other programs create under a different case are seen after that clearing.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace sorbeth {

class CAtomicFile;

// `\` becomes `/`.
std::string ToDiskSeparators(std::string_view name);

// True when `name`, read with either separator, could name a file outside the folder it is joined
// to: absolute, with a drive letter ("C:..." of a Windows game) or with a ".." component.
// Names built from a player's typed text go through this before anything is written or read.
bool LeavesFolder(std::string_view name);

struct CFileStreamCloser {
  void operator()(FILE* stream) const {
    if (stream) std::fclose(stream);
  }
};
// An open C stream that closes with its owner.
using FileStream = std::unique_ptr<FILE, CFileStreamCloser>;

// Opens the game file `name` for binary reading as described above. On success returns the stream
// and puts the disk path that was opened into `diskPath` (when given); null on failure.
FileStream OpenDiskFileForReading(const std::string& name, std::string* diskPath = nullptr);

// Opens `diskPath` exactly as given (no name adaptation); null when it is not a regular file.
FileStream OpenExactDiskFile(const std::string& diskPath);

// True when both streams are open on the same disk file.
bool IsSameDiskFile(FILE* first, FILE* second);

// Forgets every cached directory listing.
void ClearDirectoryCache();

// Replaces every `/` of `path` by `\`, creates every directory named by a prefix of it that ends
// before a `\` (existing ones, also under another case, are used; failures are ignored), then
// opens the file for binary writing, truncating it (an existing file of another case is the one
// written). Returns true on failure. On success the stream goes to `stream` when given; otherwise
// it is closed at once and the file exists, empty.
bool CreateForWriting(const std::string& path, FileStream* stream = nullptr);

// The disk path CreateForWriting writes `path` under, after making its missing directories.
std::string DiskPathForWriting(const std::string& path);

// Writes `bytes` as the file `path` (names as for CreateForWriting) so that the file holds either
// its old content or all of the new one, never a part (through CAtomicFile, AtomicFile.h).
// Returns true on failure (the old file stays).
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// A file written piece by piece that replaces `path` (names as for ReplaceFileContents) only when
// it is complete: the bytes go to a temporary file beside it, which Commit renames over the old
// file. Without Commit (or when any step failed) the temporary file is removed and the old file
// stays as it was. Operations return true on failure.
class CReplacingFile {
 public:
  explicit CReplacingFile(std::string path);
  ~CReplacingFile();
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;

  bool Open();
  bool IsOpen() const { return file_ != nullptr; }
  bool Write(std::string_view bytes);
  bool Commit();
  // Drops what was written; the old file stays.
  void Discard();

 private:
  std::string path_;
  std::unique_ptr<CAtomicFile> file_;  // the write under way, through the one atomic writer
};
// Removes the disk file `name` (relative to the current directory, same name adaptations as an
// open). Returns true on failure.
bool DeleteDiskFile(const std::string& name);

// Sets the process's current directory (start-up only). Returns true on failure.
bool ChangeDirectory(const std::string& path);

// `name` (game separators allowed) inside `folder`, as a disk path; `name` alone when the folder
// is empty. Save files are opened by such paths, so the working directory never changes after
// start-up.
std::string JoinDiskPath(const std::string& folder, const std::string& name);

}  // namespace sorbeth
