// The process-wide archive state: the index of every archive read so far, the names no archive
// holds, and the path of the root archive.
//
// Everything here lives for the whole process and is used from the main thread only; no lock is
// taken. Tests reset it with ClearArchiveCaches() and SetRootArchivePath("root.pfs").
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "file/PackEntry.h"

namespace sorbeth {

// One entry of an archive's index, with the file its bytes are read from: the archive itself, or
// the numbered part that supplied (or overrode) the entry.
struct CArchiveEntry {
  CPackFileHeader header;
  uint32_t holder = 0;  // see CArchiveTable::HolderPath
};

// Entry name (exact bytes, `\` between directories) to entry. Iteration order carries no meaning.
using CArchiveEntries = std::unordered_map<std::string, CArchiveEntry>;

class CArchiveTable {
 public:
  static CArchiveTable& Instance();

  // The entries of the archive loaded under `path` (exact bytes), or null when no load of it has
  // started. Entry maps stay at the same address until Clear.
  const CArchiveEntries* Find(const std::string& path) const;
  // Adds `path` with an empty entry map (or returns the existing one).
  CArchiveEntries& Insert(const std::string& path);

  // Holder files are numbered so that 100,000 entries do not each carry a path.
  uint32_t HolderId(const std::string& filePath);
  const std::string& HolderPath(uint32_t id) const { return holders_[id]; }

  // Game file names (after `/` became `\`) that every candidate archive was searched for in vain.
  bool IsMissing(const std::string& name) const { return missing_.count(name) != 0; }
  void AddMissing(const std::string& name) { missing_.insert(name); }

  // Empties the table and the missing-name set.
  void Clear();

  const std::string& RootArchivePath() const { return rootArchivePath_; }
  void SetRootArchivePath(std::string path) { rootArchivePath_ = std::move(path); }

 private:
  std::unordered_map<std::string, CArchiveEntries> archives_;
  std::unordered_set<std::string> missing_;
  std::vector<std::string> holders_;
  std::unordered_map<std::string, uint32_t> holderIds_;
  std::string rootArchivePath_ = "root.pfs";
};

// Reads the archive at `path` into the table (see CPackFile::LoadArchive). True on failure.
bool LoadArchiveIntoTable(const std::string& path, bool isPart);

class CFile;
// Reads the index of the archive in `file` (the format in PackFile.h) into `entries`, each entry
// held by `holder`. True when the file is no archive; `entries` then keeps what was read before
// the damage.
bool ReadArchiveIndex(CFile& file, uint32_t holder, CArchiveEntries& entries);
// What a fresh read of the archive file at `path` finds, for messages that say why a game file
// is missing: whether the file opens, whether it is an archive, whether its index is damaged
// (cut short, or naming bytes outside the file) and how many entries can be read.
struct CArchiveCheck {
  bool opened = false;
  bool isArchive = false;
  bool damaged = false;
  size_t entries = 0;
};
CArchiveCheck CheckArchive(const std::string& path);

// Adds the entries of a numbered part to its archive's, replacing those of the same name.
void AddArchivePart(CArchiveEntries& entries, const CArchiveEntries& part);

// The cache clearing of the `file` tag: empties the archive table, the missing-name set and the
// cached directory listings of the case-insensitive disk lookup. Every archive is read again on
// its next use.
void ClearArchiveCaches();

// The root archive path: "root.pfs" until start-up names the archive found next to the
// executable (or the executable itself, which may carry an appended archive).
const std::string& GetRootArchivePath();
void SetRootArchivePath(const std::string& path);

}  // namespace sorbeth
