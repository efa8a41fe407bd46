/*
 * Finds a game file on disk or as an entry of an archive held in the shared CArchiveTable, then
 * reads it as an ordinary file. Open tries the disk, then the root archive, then archives named by
 * directory prefixes: first those already loaded, then by loading them. A name that is found
 * nowhere is recorded, so a later open of it fails early. start_ and length_ bound the open entry
 * in the underlying stream. Read, Seek and Tell translate between positions in the entry and
 * positions in the stream.
 */
#include "file/PackFile.h"

#include <algorithm>
#include <limits>

namespace sorbeth {
namespace {

// "a\b\c" gives "a", "b", "c"; an empty name gives one empty part, and doubled backslashes give
// empty parts.
std::vector<std::string> SplitAtBackslash(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t slash = name.find('\\', start);
    if (slash == std::string::npos) {
      parts.push_back(name.substr(start));
      return parts;
    }
    parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
}

// Joins parts[from, to); from equal to to gives an empty string.
std::string JoinWithBackslash(const std::vector<std::string>& parts, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += '\\';
    out += parts[i];
  }
  return out;
}

// Seek offsets beyond this cannot address anything and are refused before any arithmetic.
constexpr int64_t kSeekLimit = int64_t{1} << 62;

}  // namespace

std::unique_ptr<CFile> CPackFile::Clone(bool copyState) const {
  auto clone = std::make_unique<CPackFile>();
  if (copyState) CopyPackStateTo(*clone);
  return clone;
}

void CPackFile::CopyPackStateTo(CPackFile& target) const {
  // CopyStateTo reopens the stream at the same stream position; the entry bounds copied next keep
  // the clone reading the same entry.
  CopyStateTo(target);
  target.archiveName_ = archiveName_;
  target.header_ = header_;
  target.start_ = start_;
  target.length_ = length_;
}

std::unique_ptr<CFile> CSorbethPackFile::Clone(bool copyState) const {
  auto clone = std::make_unique<CSorbethPackFile>();
  if (copyState) CopyPackStateTo(*clone);
  return clone;
}

bool CPackFile::Open(const std::string& name) {
  std::string converted = name;
  std::replace(converted.begin(), converted.end(), '/', '\\');

  // CFile::Open returns false on success: a loose file covers the whole stream.
  if (!CFile::Open(converted)) {
    const int64_t size = CFile::GetSize();
    start_ = 0;
    length_ = size < 0 ? 0 : size;
    // The header's 32-bit size is clamped, while length_ keeps the full 64-bit size.
    header_ = CHeader({}, 0, static_cast<int32_t>(std::min<int64_t>(length_, INT32_MAX)));
    return false;
  }

  CArchiveTable& table = CArchiveTable::Instance();
  const std::string root = table.RootArchivePath();
  // LoadArchive returns false on success; a root archive that cannot be loaded skips to the later
  // steps.
  if (!LoadArchive(root)) {
    const CArchiveEntries* entries = table.Find(root);
    if (auto it = entries->find(converted); it != entries->end()) {
      return OpenEntry(root, it->second, converted);
    }
  }

  // A name without a backslash has no directory prefix to try.
  if (converted.find('\\') == std::string::npos || table.IsMissing(converted)) {
    Close();
    return true;
  }
  const std::vector<std::string> parts = SplitAtBackslash(converted);
  // Loaded archives are searched first, so no archive is loaded when one already in the table
  // holds the entry.
  if (!OpenFromPrefixArchive(parts, converted, false)) return false;
  if (!OpenFromPrefixArchive(parts, converted, true)) return false;
  // Recording the miss makes step 3 fail this name at once next time.
  table.AddMissing(converted);
  Close();
  return true;
}

bool CPackFile::OpenFromPrefixArchive(const std::vector<std::string>& parts,
                                      const std::string& name, bool load) {
  CArchiveTable& table = CArchiveTable::Instance();
  // Prefixes grow from the shortest. For a\b\c.png, k=1 tries "b\c.png" in "a" or "a.pfs".
  for (size_t k = 1; k <= parts.size(); ++k) {
    const std::string prefix = JoinWithBackslash(parts, 0, k);
    const std::string withExtension = prefix + ".pfs";
    const std::string* candidate = nullptr;
    if (load) {
      if (!LoadArchive(prefix)) {
        candidate = &prefix;
      } else if (!LoadArchive(withExtension)) {
        candidate = &withExtension;
      }
    } else {
      if (table.Find(prefix)) {
        candidate = &prefix;
      } else if (table.Find(withExtension)) {
        candidate = &withExtension;
      }
    }
    if (!candidate) continue;
    const CArchiveEntries* entries = table.Find(*candidate);
    auto it = entries->find(JoinWithBackslash(parts, k, parts.size()));
    if (it != entries->end()) return OpenEntry(*candidate, it->second, name);
  }
  return true;
}

bool CPackFile::OpenEntry(const std::string& archivePath, const CArchiveEntry& entry,
                          const std::string& name) {
  // The entry is read from the file that holds it: the archive or the numbered part that
  // supplied it.
  const CArchiveTable& table = CArchiveTable::Instance();
  const CHeader header = entry.header;
  // The file opened is the archive, or the numbered part that supplied the entry.
  if (CFile::Open(table.HolderPath(entry.holder))) {
    Close();
    return true;
  }
  // CFile::Open calls the virtual Close, which resets the entry fields, so they are set only after
  // it.
  name_ = name;
  archiveName_ = archivePath;
  header_ = header;
  start_ = header.offset;
  length_ = header.size;
  // Seek(0, 0) goes through the entry bounds and moves the stream to start_, the entry's first
  // byte.
  if (Seek(0, 0) != 0) {
    Close();
    return true;
  }
  return false;
}

size_t CPackFile::Read(void* buffer, size_t count) {
  if (!stream_) return 0;
  const int64_t position = Tell();
  if (position < 0) return 0;
  // Tell never exceeds length_, so this is not negative. For length 100, position 90 and count 50,
  // 10 bytes are read.
  const auto left = static_cast<uint64_t>(length_ - position);
  return CFile::Read(buffer, static_cast<size_t>(std::min<uint64_t>(count, left)));
}

int CPackFile::Seek(int64_t offset, int origin) {
  if (!stream_) return -1;
  // Such offsets are refused before they are added to start_, so the sums below cannot overflow.
  if (offset > kSeekLimit || offset < -kSeekLimit) return origin == 1 ? 0 : -1;
  const int64_t end = start_ + length_;
  int64_t target;
  switch (origin) {
    case 0:
      target = start_ + offset;
      break;
    case 2:
      target = end + offset;
      break;
    case 1: {
      // CFile::Tell gives the stream position, not the position in the entry.
      const int64_t position = CFile::Tell();
      if (position < 0) return 0;
      target = position + offset;
      if (target < start_ || target > end) return 0;
      break;
    }
    default:
      return -1;
  }
  // With start_ 1000 and length_ 200, Seek(50, 0) moves the stream to 1050, while Seek(-10, 0)
  // targets 990 and returns -1.
  if (target < start_ || target > end) return -1;
  return CFile::Seek(target, 0);
}

int64_t CPackFile::Tell() {
  const int64_t position = CFile::Tell();
  // A stream position outside [start_, start_ + length_] reports -1.
  if (position < 0 || position < start_ || position - start_ > length_) return -1;
  return position - start_;
}

int64_t CPackFile::GetSize() {
  return length_;
}

int CPackFile::Close() {
  // archiveName_ is not reset here.
  header_ = CHeader();
  start_ = 0;
  length_ = 0;
  return CFile::Close();
}

bool CPackFile::ListEntries(const std::string& path, std::vector<std::string>& names) {
  if (LoadArchive(path)) return true;
  const CArchiveEntries* entries = CArchiveTable::Instance().Find(path);
  // `names` is changed only after the load has succeeded.
  names.clear();
  names.reserve(entries->size());
  for (const auto& [name, entry] : *entries) names.push_back(name);
  return false;
}

bool CPackFile::LoadArchive(const std::string& path, bool isPart) {
  return LoadArchiveIntoTable(path, isPart);
}

}  // namespace sorbeth
