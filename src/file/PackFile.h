// The game file: found on disk or inside a `.pfs` archive, then read like an ordinary read-only
// file restricted to that file's bytes.
//
// Lookup order of Open(name), after every `/` of `name` became `\`:
//   1. the disk (a loose file always wins);
//   2. the root archive (GetRootArchivePath());
//   3. names without a `\`, and names in the missing-name set, fail here;
//   4. archives already loaded, named by a prefix of the name's directories: for a\b\c.png the
//      entry b\c.png of archive "a" or "a.pfs", then c.png of "a\b" or "a\b.pfs";
//   5. the same, loading those archives;
//   6. the name joins the missing-name set and the open fails.
// The shortest prefix wins, and loaded archives are preferred over archives still to be loaded.
//
// Archive format (integers little-endian; B is the base offset):
//   - a file that starts with "MZ" carries the archive behind an executable: B is the 32-bit value
//     at position 28, or when that is 0, the value in the file's last four bytes;
//   - at B, the magic "pf0", "pf1", "pf2" or "pf3";
//   - "pf0": entry count N (not 0), then N records of 268 bytes: a NUL-terminated name field of
//     260 bytes, the data offset relative to B, the size;
//   - "pf1".."pf3": index length S, then S bytes of one tagged record (fields under key 0): key
//     table, entry count, entries. "pf1" entries: name, offset, size. "pf2"/"pf3" entries: name,
//     then a nested record holding a CPackFileHeader. Offsets are absolute. A "pf3" index is
//     XORed with the 20-byte key of ArchiveKey.h.
//   - numbered parts "<archive>.000" to "<archive>.999" add to and override the archive's entries
//     in ascending order; their bytes are read from the part that supplied them.
// A damaged index yields fewer entries or a failure: entries whose bytes lie outside the file are
// dropped, and no length read from an archive is trusted beyond the bytes the file has.
#pragma once

#include <string>
#include <vector>

#include "file/ArchiveTable.h"
#include "file/File.h"
#include "file/PackEntry.h"

namespace sorbeth {

class CPackFile : public CFile {
 public:
  using CHeader = CPackFileHeader;

  std::unique_ptr<CFile> Clone(bool copyState) const override;

  // The lookup above. On success the name is `name` with every `/` replaced by `\` and the
  // position is the entry's first byte. True on failure.
  bool Open(const std::string& name) override;
  // Reads at most the bytes left in the entry.
  size_t Read(void* buffer, size_t count) override;
  // Positions are counted from the entry's first byte. A target outside the entry (before its
  // first byte or past its end) does not move the position: origin 1 then returns 0, origins 0
  // and 2 return -1.
  int Seek(int64_t offset, int origin) override;
  // The position within the entry, or -1.
  int64_t Tell() override;
  // The entry's size.
  int64_t GetSize() override;
  // Resets the entry record, then closes like CFile; the archive name stays.
  int Close() override;

  // The archive under which the current entry was found (empty after a disk open of a fresh
  // object).
  const std::string& GetArchiveName() const { return archiveName_; }
  // The current entry record: {empty, 0, file size} for a disk file, the index record otherwise.
  const CHeader& GetHeader() const { return header_; }

  // Loads the archive at `path` if needed, then replaces `names` by every entry name of it (in
  // no particular order). On failure returns true and leaves `names` untouched.
  virtual bool ListEntries(const std::string& path, std::vector<std::string>& names);
  // Reads the archive at `path` (exact bytes as the table key) into the archive table; with
  // `isPart` false its numbered parts are read and merged too. An archive already in the table
  // is not read again. True on failure; an archive that opened but proved damaged stays in the
  // table with the entries read before the damage, and later loads report success.
  virtual bool LoadArchive(const std::string& path, bool isPart);
  virtual bool LoadArchive(const std::string& path) { return LoadArchive(path, false); }

 protected:
  void CopyPackStateTo(CPackFile& target) const;

 private:
  // Opens the entry `entry` of the archive `archivePath` under the game name `name`.
  bool OpenEntry(const std::string& archivePath, const CArchiveEntry& entry,
                 const std::string& name);
  // Steps 4 and 5 of the lookup; `load` says whether archives may be loaded.
  bool OpenFromPrefixArchive(const std::vector<std::string>& parts, const std::string& name,
                             bool load);

  std::string archiveName_;
  CHeader header_;
  // The entry's bounds in the underlying stream (a loose file may exceed the header's 32 bits).
  int64_t start_ = 0;
  int64_t length_ = 0;
};

// The class every caller instantiates.
class CSorbethPackFile : public CPackFile {
 public:
  std::unique_ptr<CFile> Clone(bool copyState) const override;
};

}  // namespace sorbeth
