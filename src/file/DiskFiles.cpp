#include "file/DiskFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/TextCodec.h"
#include "file/AtomicFile.h"

namespace sorbeth {
namespace {

// The names of one directory: exact, and folded to lower case (ASCII letters only; the other bytes
// of UTF-8 names are never ASCII, so folding cannot change a multi-byte character).
struct CListing {
  std::unordered_set<std::string> names;
  std::unordered_map<std::string, std::string> folded;
};

std::string Fold(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Listings keyed by absolute directory path, so that changing the working directory cannot make
// one directory's listing answer for another.
class CDirectoryCache {
 public:
  const CListing& Get(const std::string& directory) {
    auto it = listings_.find(directory);
    if (it != listings_.end()) return it->second;
    CListing& listing = listings_[directory];
    if (DIR* dir = opendir(directory.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Of several names that differ only in case, the smallest is taken, whatever the order
        // the directory reports them in.
        auto [slot, added] = listing.folded.try_emplace(Fold(name), name);
        if (!added && name < slot->second) slot->second = name;
        listing.names.insert(std::move(name));
      }
      closedir(dir);
    }
    return listing;
  }
  void Forget(const std::string& directory) { listings_.erase(directory); }
  void Clear() { listings_.clear(); }

 private:
  std::unordered_map<std::string, CListing> listings_;
};

CDirectoryCache& Cache() {
  static CDirectoryCache cache;
  return cache;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// The absolute key of `component` inside the directory `key`; "." and ".." are resolved lexically.
std::string JoinKey(const std::string& key, std::string_view component) {
  if (component == ".") return key;
  if (component == "..") {
    size_t slash = key.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : key.substr(0, slash);
  }
  std::string out = key;
  if (out.empty() || out.back() != '/') out += '/';
  out += component;
  return out;
}

std::vector<std::string_view> SplitDiskPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// Walks `diskPath` component by component from the current directory (or the root); a component
// that does not exist under its exact name is replaced by a name of the same directory that
// matches it ignoring case. When reading, a component without any match ends the walk (false).
// When writing, missing directories are created, a missing last component is kept as written,
// and the listings of the directories written into are forgotten.
bool ResolveIgnoringCase(const std::string& diskPath, bool forWriting, std::string& out) {
  out.clear();
  std::string key;
  if (!diskPath.empty() && diskPath[0] == '/') {
    key = "/";
    out = "/";
  } else {
    key = CurrentDirectory();
    if (key.empty()) return false;
  }
  std::vector<std::string_view> parts = SplitDiskPath(diskPath);
  if (parts.empty()) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const bool last = i + 1 == parts.size();
    std::string actual;
    if (part == "." || part == "..") {
      actual = part;
    } else {
      const CListing& listing = Cache().Get(key);
      if (listing.names.count(std::string(part))) {
        actual = part;
      } else if (auto it = listing.folded.find(Fold(part)); it != listing.folded.end()) {
        actual = it->second;
      } else if (!forWriting) {
        return false;
      } else {
        actual = part;
      }
    }
    if (!out.empty() && out.back() != '/') out += '/';
    out += actual;
    if (forWriting) {
      if (!last) {
        if (mkdir(out.c_str(), 0777) == 0) Cache().Forget(key);
      } else {
        Cache().Forget(key);
      }
    }
    key = JoinKey(key, actual);
  }
  return true;
}

// The disk spellings of a game name, in the order they are tried: the name's bytes, then the
// name read as CP932 and written in UTF-8 (only when that differs and converts cleanly).
struct CDiskSpellings {
  std::string raw;
  std::string converted;  // empty when there is none
};

CDiskSpellings SpellingsOf(const std::string& name) {
  CDiskSpellings spellings{ToDiskSeparators(name), {}};
  std::string utf8;
  if (!IsAscii(name) && !ConvertTextStrict(name, "CP932", "UTF-8", utf8) && utf8 != name) {
    spellings.converted = ToDiskSeparators(utf8);
  }
  return spellings;
}

// Tries every spelling with `attempt` (true when it worked) in the documented order; returns the
// disk path that worked, or an empty string.
template <class Attempt>
std::string TrySpellings(const std::string& name, Attempt attempt) {
  const CDiskSpellings spellings = SpellingsOf(name);
  if (attempt(spellings.raw)) return spellings.raw;
  if (!spellings.converted.empty() && attempt(spellings.converted)) return spellings.converted;
  std::string matched;
  // Case folding is only meaningful for names that are UTF-8 (ASCII included).
  if (IsValidUtf8(spellings.raw) && ResolveIgnoringCase(spellings.raw, false, matched) &&
      matched != spellings.raw && attempt(matched)) {
    return matched;
  }
  if (!spellings.converted.empty() && ResolveIgnoringCase(spellings.converted, false, matched) &&
      matched != spellings.converted && attempt(matched)) {
    return matched;
  }
  return {};
}

}  // namespace

std::string ToDiskSeparators(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool LeavesFolder(std::string_view name) {
  const std::string path = ToDiskSeparators(name);
  if (path.empty()) return false;
  if (path.front() == '/') return true;
  if (path.size() >= 2 && path[1] == ':') return true;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

FileStream OpenExactDiskFile(const std::string& diskPath) {
  if (diskPath.empty()) return nullptr;
  FileStream stream(std::fopen(diskPath.c_str(), "rb"));
  if (!stream) return nullptr;
  struct stat info;
  if (fstat(fileno(stream.get()), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  return stream;
}

FileStream OpenDiskFileForReading(const std::string& name, std::string* diskPath) {
  FileStream stream;
  std::string opened = TrySpellings(name, [&](const std::string& path) {
    stream = OpenExactDiskFile(path);
    return stream != nullptr;
  });
  if (stream && diskPath) *diskPath = std::move(opened);
  return stream;
}

void ClearDirectoryCache() {
  Cache().Clear();
}

bool IsSameDiskFile(FILE* first, FILE* second) {
  struct stat a, b;
  if (!first || !second || fstat(fileno(first), &a) != 0 || fstat(fileno(second), &b) != 0) {
    return false;
  }
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string DiskPathForWriting(const std::string& path) {
  std::string name = path;
  std::replace(name.begin(), name.end(), '/', '\\');
  // A Shift_JIS name is written under its UTF-8 spelling, which an open finds as well.
  std::string utf8;
  if (!IsValidUtf8(name) && !ConvertTextStrict(name, "CP932", "UTF-8", utf8)) name = utf8;
  const std::string diskPath = ToDiskSeparators(name);
  std::string target;
  if (!ResolveIgnoringCase(diskPath, true, target)) target = diskPath;
  return target;
}

bool CreateForWriting(const std::string& path, FileStream* stream) {
  FileStream created(std::fopen(DiskPathForWriting(path).c_str(), "wb"));
  if (!created) return true;
  if (stream) *stream = std::move(created);
  return false;
}

CReplacingFile::CReplacingFile(std::string path) : path_(std::move(path)) {}

CReplacingFile::~CReplacingFile() = default;

bool CReplacingFile::Open() {
  file_ = std::make_unique<CAtomicFile>();
  if (file_->Begin(DiskPathForWriting(path_))) file_.reset();
  return !file_;
}

bool CReplacingFile::Write(std::string_view bytes) {
  return !file_ || file_->Write(bytes.data(), bytes.size());
}

bool CReplacingFile::Commit() {
  if (!file_) return true;
  const bool failed = file_->Commit();
  file_.reset();
  if (failed) return true;
  Cache().Clear();
  return false;
}

void CReplacingFile::Discard() {
  file_.reset();  // an uncommitted write is abandoned
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  if (WriteFileAtomically(DiskPathForWriting(path), bytes)) return true;
  Cache().Clear();
  return false;
}

bool DeleteDiskFile(const std::string& name) {
  std::string removed = TrySpellings(name, [](const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && unlink(path.c_str()) == 0;
  });
  if (removed.empty()) return true;
  Cache().Clear();
  return false;
}

bool ChangeDirectory(const std::string& path) {
  if (path.empty()) return true;
  return chdir(ToDiskSeparators(path).c_str()) != 0;
}

std::string JoinDiskPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return ToDiskSeparators(name);
  std::string path = ToDiskSeparators(folder);
  if (path.back() != '/') path += '/';
  return path + ToDiskSeparators(name);
}

}  // namespace sorbeth
