/*
 * Implements the temporary-then-rename writer. Begin removes leftover temporaries of the same name
 * and creates a new one with mkostemp in the target's folder. Write appends through a stdio stream
 * and latches the first failure. Commit flushes, fsyncs, closes and renames, then syncs the
 * folder. Abandon runs from the destructor and at the start of Begin; it drops the stream and
 * unlinks any temporary still recorded. Errors are kept as text in error_, with strerror appended
 * when errno was set.
 */
#include "file/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sorbeth {
namespace {

constexpr size_t kRandomPartLength = 6;  // mkstemp's XXXXXX

struct CSplitPath {
  std::string folder;  // "." when the path has none
  std::string name;
};

// For example, "/a" gives {"/", "a"} and "dir/x" gives {"dir", "x"}; "dir/" gives an empty name,
// which Begin rejects.
CSplitPath Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Removes what killed writes of the same file left behind. Another process writing the same file
// at this moment would lose its temporary and report a failed write; the file stays whole.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    // Only names of exactly the prefix plus six characters match, the length mkostemp fills in.
    if (name.size() == prefix.size() + kRandomPartLength &&
        name.substr(0, prefix.size()) == prefix) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

// The rename itself reaches the disk only with the folder.
void SyncFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

mode_t CurrentUmask() {
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

CAtomicFile::~CAtomicFile() {
  Abandon();
}

std::string CAtomicFile::TemporaryPrefix(std::string_view fileName) {
  return "." + std::string(fileName) + ".tmp-";
}

bool CAtomicFile::Fail(const std::string& what) {
  error_ = what;
  if (errno != 0) error_ += std::string(": ") + std::strerror(errno);
  return true;
}

bool CAtomicFile::Begin(const std::string& diskPath) {
  Abandon();
  error_.clear();
  failed_ = false;
  const CSplitPath split = Split(diskPath);
  // Cleared so that Fail appends a system message only when a later call set errno.
  errno = 0;
  if (split.name.empty()) return Fail("no file name in " + diskPath);
  const std::string prefix = TemporaryPrefix(split.name);
  RemoveStaleTemporaries(split.folder, prefix);
  std::string temporary = split.folder + "/" + prefix + std::string(kRandomPartLength, 'X');
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) return Fail("cannot create a temporary file beside " + diskPath);
  // mkstemp makes the file private; the file written is as readable as any other the user makes.
  fchmod(descriptor, 0666 & ~CurrentUmask());
  stream_.reset(fdopen(descriptor, "wb"));
  if (!stream_) {
    close(descriptor);
    unlink(temporary.c_str());
    return Fail("cannot write " + temporary);
  }
  target_ = diskPath;
  temporary_ = std::move(temporary);
  return false;
}

bool CAtomicFile::Write(const void* data, size_t size) {
  if (!stream_ || failed_) return true;
  if (size > 0 && std::fwrite(data, 1, size, stream_.get()) != size) {
    failed_ = true;
    return Fail("cannot write " + target_);
  }
  return false;
}

bool CAtomicFile::Commit() {
  errno = 0;
  if (!stream_) return Fail("nothing is being written");
  bool failed = failed_;
  // Each step runs even after an earlier one failed, so the stream is always closed. release hands
  // the FILE to fclose, so the stream_ deleter does not close it a second time.
  failed = std::fflush(stream_.get()) != 0 || failed;
  failed = fsync(fileno(stream_.get())) != 0 || failed;
  failed = std::fclose(stream_.release()) != 0 || failed;
  if (!failed && std::rename(temporary_.c_str(), target_.c_str()) != 0) failed = true;
  if (failed) {
    // Abandon's unlink may change errno, so the failing step's error is saved and restored for
    // Fail.
    const int error = errno;
    Abandon();
    errno = error;
    return Fail("cannot write " + target_);
  }
  // Cleared so that a later Abandon or the destructor does not unlink the temporary's path.
  temporary_.clear();
  SyncFolder(Split(target_).folder);
  return false;
}

void CAtomicFile::Abandon() {
  stream_.reset();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool WriteFileAtomically(const std::string& diskPath, std::string_view bytes) {
  CAtomicFile file;
  // Each step runs only when the one before returned false; after a failure, the destructor of
  // file abandons the temporary.
  return file.Begin(diskPath) || file.Write(bytes.data(), bytes.size()) || file.Commit();
}

}  // namespace sorbeth
