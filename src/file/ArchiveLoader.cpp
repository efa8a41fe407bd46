// Reading an archive's index into the archive table (format in PackFile.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "base/RecordStream.h"
#include "file/ArchiveKey.h"
#include "file/ArchiveTable.h"
#include "file/File.h"

namespace sorbeth {
namespace {

constexpr size_t kPf0NameSize = 260;
constexpr size_t kPf0RecordSize = 268;
constexpr int kLastPartNumber = 999;

uint32_t LittleEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

// Reads a 32-bit value; a short read leaves `value` at 0.
uint32_t ReadValue(CFile& file) {
  uint8_t bytes[4] = {};
  file.Read(bytes, 4);
  return LittleEndian32(bytes);
}

// The archive file being read: its size bounds every length the index claims.
struct CArchiveReader {
  CFile& file;
  int64_t fileSize;
  uint32_t holder;
  CArchiveEntries& entries;
  // Set when the index ends before its count or names entries outside the file.
  bool damaged = false;

  // An entry whose bytes do not lie inside the file cannot be read; it is left out.
  bool Fits(int64_t offset, int64_t size) {
    const bool fits = offset >= 0 && size >= 0 &&
                      offset <= std::numeric_limits<int32_t>::max() && offset + size <= fileSize;
    if (!fits) damaged = true;
    return fits;
  }
  // The index ended early: what was read before stays.
  bool Damaged() {
    damaged = true;
    return true;
  }
};

// "pf0": fixed records. True on failure.
bool ReadPf0Index(CArchiveReader& reader, int64_t base) {
  const uint32_t count = ReadValue(reader.file);
  if (count == 0) return true;
  uint8_t record[kPf0RecordSize];
  // Each round reads a whole record or fails, so a damaged count ends at the file's end.
  for (uint32_t i = 0; i < count; ++i) {
    if (reader.file.Read(record, kPf0RecordSize) != kPf0RecordSize) return reader.Damaged();
    const void* nul = std::memchr(record, 0, kPf0NameSize);
    const size_t nameLength =
        nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - record) : kPf0NameSize;
    const int64_t offset =
        static_cast<int64_t>(static_cast<int32_t>(LittleEndian32(record + kPf0NameSize))) + base;
    const int32_t size = static_cast<int32_t>(LittleEndian32(record + kPf0NameSize + 4));
    if (!reader.Fits(offset, size)) continue;
    reader.entries.insert_or_assign(
        std::string(reinterpret_cast<const char*>(record), nameLength),
        CArchiveEntry{CPackFileHeader({}, static_cast<int32_t>(offset), size), reader.holder});
  }
  return false;
}

// "pf1" to "pf3": one tagged record. A truncated index yields the entries before the damage.
void ReadRecordIndex(CArchiveReader& reader, int64_t base, char version) {
  const uint32_t declared = ReadValue(reader.file);
  const int64_t available = std::max<int64_t>(0, reader.fileSize - (base + 7));
  const size_t length = static_cast<size_t>(std::min<int64_t>(declared, available));
  if (declared > available) reader.damaged = true;
  std::vector<uint8_t> index(length);
  index.resize(reader.file.Read(index.data(), length));
  if (version == '3') ScrambleArchiveIndex(index.data(), index.size());

  CRecordStream in(true);
  in.Load(index.data(), index.size());
  uint32_t count = 0;
  if (in.Read(0, count)) {
    reader.Damaged();
    return;
  }
  // Every entry takes at least 12 index bytes, which bounds what a damaged count can reserve.
  reader.entries.reserve(std::min<size_t>(count, index.size() / 12));
  // Every entry read consumes index bytes, so the loop ends with the index whatever the count.
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (in.Read(0, name)) {
      reader.Damaged();
      return;
    }
    CPackFileHeader header;
    if (version == '1') {
      if (in.Read(0, header.offset) || in.Read(0, header.size)) {
        reader.Damaged();
        return;
      }
      header.name.clear();
    } else if (in.Read(0, header)) {
      reader.Damaged();
      return;
    }
    if (!reader.Fits(header.offset, header.size)) continue;
    reader.entries.try_emplace(std::move(name), CArchiveEntry{std::move(header), reader.holder});
  }
}

// Reads the magic and the index of an opened archive. True on failure.
bool ReadArchive(CArchiveReader& reader) {
  CFile& file = reader.file;
  uint8_t magic[4] = {};
  file.Read(magic, 3);
  int64_t base = 0;
  if (magic[0] == 'M' && magic[1] == 'Z') {
    file.Seek(28, 0);
    uint32_t value = ReadValue(file);
    if (value == 0 && reader.fileSize >= 4) {
      file.Seek(reader.fileSize - 4, 0);
      value = ReadValue(file);
    }
    base = value;
    std::memset(magic, 0, sizeof(magic));
    if (base + 3 > reader.fileSize || file.Seek(base, 0) != 0) return true;
    file.Read(magic, 3);
  }
  if (magic[0] != 'p' || magic[1] != 'f' || magic[2] < '0' || magic[2] > '3') return true;
  if (magic[2] == '0') return ReadPf0Index(reader, base);
  ReadRecordIndex(reader, base, static_cast<char>(magic[2]));
  return false;
}

}  // namespace

bool ReadArchiveIndex(CFile& file, uint32_t holder, CArchiveEntries& entries) {
  CArchiveReader reader{file, file.GetSize(), holder, entries};
  return reader.fileSize < 0 || ReadArchive(reader);
}

CArchiveCheck CheckArchive(const std::string& path) {
  CArchiveCheck check;
  CFile file;
  if (file.Open(path)) return check;
  check.opened = true;
  CArchiveEntries entries;
  CArchiveReader reader{file, file.GetSize(), 0, entries};
  check.isArchive = reader.fileSize >= 0 && !ReadArchive(reader);
  check.damaged = reader.damaged;
  check.entries = entries.size();
  return check;
}

void AddArchivePart(CArchiveEntries& entries, const CArchiveEntries& part) {
  // A later part replaces what earlier parts and the archive itself said about a name.
  for (const auto& [name, entry] : part) entries.insert_or_assign(name, entry);
}

bool LoadArchiveIntoTable(const std::string& path, bool isPart) {
  CArchiveTable& table = CArchiveTable::Instance();
  if (table.Find(path)) return false;
  CFile file;
  if (file.Open(path)) return true;
  CArchiveEntries& entries = table.Insert(path);
  if (ReadArchiveIndex(file, table.HolderId(path), entries)) return true;
  file.Close();
  if (isPart) return false;

  for (int number = 0; number <= kLastPartNumber; ++number) {
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), ".%03d", number);
    const std::string partPath = path + suffix;
    if (LoadArchiveIntoTable(partPath, true)) continue;
    AddArchivePart(entries, *table.Find(partPath));
  }
  return false;
}

}  // namespace sorbeth
