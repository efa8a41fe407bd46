/*
 * Builds pf0 to pf3 archives from entries held in memory or read from disk. AddData, AddFile and
 * AddDirectory only collect entries. Plan checks them, sorts them by name and lays out everything
 * around the entry data: an optional executable prefix, the 3-byte magic, the index, and an
 * optional tail offset. Emit then streams that head, each entry's data in the same sorted order,
 * and the tail into a sink. Build sinks into a string, and WriteFile sinks into an atomic file.
 * The layout holds pointers into entries_, so no entry may be added between Plan and Emit. Every
 * bool method returns true on failure.
 */
#include "file/PackWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>

#include "base/RecordStream.h"
#include "base/TextCodec.h"
#include "file/ArchiveKey.h"
#include "file/AtomicFile.h"
#include "file/DiskFiles.h"
#include "file/PackEntry.h"

namespace sorbeth {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPf0NameSize = 260;
// Each pf0 index record is the 260-byte name, then a 4-byte offset, then a 4-byte size.
constexpr size_t kPf0RecordSize = 268;
constexpr size_t kMinimalStubSize = 64;
constexpr size_t kStubOffsetPosition = 28;
constexpr size_t kCopyChunk = 1 << 20;

// Appends the value least significant byte first: 0x01020304 becomes the bytes 04 03 02 01.
void PutLittleEndian32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Overwrites four bytes in place, so the caller must make sure that position + 4 is within the
// string.
void SetLittleEndian32(std::string& out, size_t position, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[position + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetLittleEndian32(const std::string& in, size_t position) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(in[position + i])} << (8 * i);
  return value;
}

}  // namespace

void CPackWriter::AddData(std::string name, std::string bytes) {
  CEntry entry;
  entry.name = std::move(name);
  // The size is read before the move empties `bytes`.
  entry.size = bytes.size();
  entry.bytes = std::move(bytes);
  entries_.push_back(std::move(entry));
}

void CPackWriter::AddFile(std::string name, std::string diskPath, uint64_t size) {
  CEntry entry;
  entry.name = std::move(name);
  entry.diskPath = std::move(diskPath);
  // The size is taken as given; Emit fails if the file then yields fewer or more bytes.
  entry.size = size;
  entry.fromDisk = true;
  entries_.push_back(std::move(entry));
}

// Entries found before a failure stay added; the error only stops the walk.
bool CPackWriter::AddDirectory(const std::string& directory, bool namesInCp932,
                               std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) {
    error = "not a directory: " + directory;
    return true;
  }
  fs::recursive_directory_iterator it(directory, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = fs::relative(it->path(), directory, ec).generic_string();
    if (ec) break;
    // A relative path such as "sub/a.png" is stored as "sub\a.png".
    std::replace(name.begin(), name.end(), '/', '\\');
    if (namesInCp932) {
      std::string converted;
      // ConvertTextStrict returns true when the name cannot be converted, which aborts the whole
      // directory.
      if (ConvertTextStrict(name, "UTF-8", "CP932", converted)) {
        error = "this name has no CP932 spelling: " + name;
        return true;
      }
      name = std::move(converted);
    }
    // The size is recorded now, and the index is built from it later.
    const uint64_t size = it->file_size(ec);
    if (ec) break;
    AddFile(std::move(name), it->path().string(), size);
  }
  if (ec) {
    error = "cannot read the directory " + directory + ": " + ec.message();
    return true;
  }
  return false;
}

// For pf0, each offset is stored relative to offsetBase, the archive's start after any prefix.
// Versions 1 to 3 store the running offset as it is, which counts from the start of the file,
// prefix included. Each entry's offset is dataStart plus the sizes of the entries before it.
std::string CPackWriter::BuildIndex(const std::vector<const CEntry*>& order, uint64_t dataStart,
                                    int64_t offsetBase) const {
  std::string index;
  uint64_t offset = dataStart;
  if (version_ == 0) {
    PutLittleEndian32(index, static_cast<uint32_t>(order.size()));
    for (const CEntry* entry : order) {
      // The record starts zero-filled, so any name shorter than 260 bytes is padded with NUL
      // bytes.
      std::string record(kPf0RecordSize, '\0');
      std::memcpy(record.data(), entry->name.data(), entry->name.size());
      SetLittleEndian32(record, kPf0NameSize, static_cast<uint32_t>(offset - offsetBase));
      SetLittleEndian32(record, kPf0NameSize + 4, static_cast<uint32_t>(entry->size));
      index += record;
      offset += entry->size;
    }
    return index;
  }
  CRecordStream record(true);
  record.Write(0, static_cast<int32_t>(order.size()));
  for (const CEntry* entry : order) {
    // Plan keeps the whole archive below INT32_MAX, so these casts cannot wrap.
    const auto entryOffset = static_cast<int32_t>(offset);
    const auto entrySize = static_cast<int32_t>(entry->size);
    record.Write(0, entry->name);
    if (version_ == 1) {
      record.Write(0, entryOffset);
      record.Write(0, entrySize);
    } else {
      record.Write(0, CPackFileHeader(entry->name, entryOffset, entrySize));
    }
    offset += entry->size;
  }
  record.Finish();
  index.assign(record.Bytes());
  std::string out;
  // The 4-byte length prefix counts only the index bytes, and it is written unscrambled.
  PutLittleEndian32(out, static_cast<uint32_t>(index.size()));
  if (version_ == 3) {
    // Only pf3 scrambles the index, after its length has been taken.
    ScrambleArchiveIndex(reinterpret_cast<uint8_t*>(index.data()), index.size());
  }
  return out + index;
}

bool CPackWriter::Plan(CLayout& layout, std::string& error) const {
  if (version_ < 0 || version_ > 3) {
    error = "the archive version must be 0, 1, 2 or 3";
    return true;
  }
  if (version_ == 0 && entries_.empty()) {
    error = "a pf0 archive needs at least one file";
    return true;
  }
  // The set holds views into entries_, which stay valid because entries_ does not change here.
  std::set<std::string_view> names;
  for (const CEntry& entry : entries_) {
    if (!names.insert(entry.name).second) {
      error = "two entries have the name " + entry.name;
      return true;
    }
    if (version_ == 0 &&
        (entry.name.size() >= kPf0NameSize || entry.name.find('\0') != std::string::npos)) {
      error = "a pf0 entry name must be shorter than 260 bytes: " + entry.name;
      return true;
    }
  }
  layout.order.clear();
  for (const CEntry& entry : entries_) layout.order.push_back(&entry);
  // Names are sorted bytewise, and both the index and the data follow this order.
  std::sort(layout.order.begin(), layout.order.end(),
            [](const CEntry* a, const CEntry* b) { return a->name < b->name; });

  std::string prefix;
  if (wrapper_ != Wrapper::kNone) {
    // With no stub given, a 64-byte all-zero header starting with "MZ" is used.
    prefix = stub_.empty() ? std::string(kMinimalStubSize, '\0') : stub_;
    if (stub_.empty()) prefix[0] = 'M', prefix[1] = 'Z';
    // Position 28 needs four bytes, so the header must be at least 32 bytes long.
    if (prefix.size() < kStubOffsetPosition + 4 || prefix.compare(0, 2, "MZ") != 0) {
      error = "the executable header must start with \"MZ\" and be at least 32 bytes long";
      return true;
    }
    // The tail form requires position 28 to be zero.
    if (wrapper_ == Wrapper::kMzTail && GetLittleEndian32(prefix, kStubOffsetPosition) != 0) {
      error =
          "the executable header holds a value at position 28, so the offset cannot go at the "
          "end; use the position-28 form";
      return true;
    }
  }
  const uint64_t base = prefix.size();
  layout.dataBytes = 0;
  for (const CEntry* entry : layout.order) layout.dataBytes += entry->size;
  const char magic[4] = {'p', 'f', static_cast<char>('0' + version_), '\0'};
  // The index's length does not depend on the offsets it holds: measure it, then fill it in.
  const uint64_t headerSize = 3 + BuildIndex(layout.order, 0, 0).size();
  const uint64_t dataStart = base + headerSize;
  const uint64_t total = dataStart + layout.dataBytes + (wrapper_ == Wrapper::kMzTail ? 4 : 0);
  // Checked before any offset is written, so the int32 and uint32 casts in BuildIndex and here
  // stay in range.
  if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    error = "the archive would exceed 2 GiB, the limit of its 32-bit offsets";
    return true;
  }
  if (wrapper_ == Wrapper::kMzHeader) {
    // This writes over the stub's own bytes at position 28. With the minimal stub, base is 64, and
    // a one-entry pf0 has dataStart 339 and stores offset 339 - 64 = 275.
    SetLittleEndian32(prefix, kStubOffsetPosition, static_cast<uint32_t>(base));
  }
  // Only three magic bytes are written; the terminating '\0' of `magic` is left out.
  layout.head = prefix + std::string(magic, 3) +
                BuildIndex(layout.order, dataStart, static_cast<int64_t>(base));
  layout.tail.clear();
  if (wrapper_ == Wrapper::kMzTail) PutLittleEndian32(layout.tail, static_cast<uint32_t>(base));
  return false;
}

// The sink returns true when a write fails. Emit writes the head, then each entry in layout.order,
// then the tail.
bool CPackWriter::Emit(const CLayout& layout, const std::function<bool(const char*, size_t)>& sink,
                       std::string& error, const ProgressFunction& progress) const {
  CProgress state;
  state.bytesTotal = layout.dataBytes;
  state.filesTotal = layout.order.size();
  if (sink(layout.head.data(), layout.head.size())) {
    error = "cannot write the archive";
    return true;
  }
  std::vector<char> buffer;
  for (const CEntry* entry : layout.order) {
    if (!entry->fromDisk) {
      if (sink(entry->bytes.data(), entry->bytes.size())) {
        error = "cannot write the archive";
        return true;
      }
    } else {
      // Disk files are opened only now, so they must still exist and match the sizes recorded when
      // they were added.
      FileStream input = OpenExactDiskFile(entry->diskPath);
      if (!input) {
        error = "cannot open " + entry->diskPath;
        return true;
      }
      // The 1 MiB buffer is allocated only once a disk entry is met.
      buffer.resize(kCopyChunk);
      uint64_t left = entry->size;
      while (left > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        const size_t got = std::fread(buffer.data(), 1, want, input.get());
        // A short read means the file shrank or could not be read, which would leave the index's
        // size and offsets wrong.
        if (got != want) {
          error = "cannot read " + entry->diskPath + " (did it change while packing?)";
          return true;
        }
        if (sink(buffer.data(), got)) {
          error = "cannot write the archive";
          return true;
        }
        left -= got;
        state.bytesDone += got;
        if (progress) progress(state);
      }
      // After exactly `size` bytes, any further byte means the file is now longer than its index
      // entry.
      if (std::fgetc(input.get()) != EOF) {
        error = entry->diskPath + " grew while packing";
        return true;
      }
    }
    // Disk entries already counted their bytes chunk by chunk, so only memory entries are added
    // here, all at once.
    if (!entry->fromDisk) state.bytesDone += entry->size;
    ++state.filesDone;
    if (progress) progress(state);
  }
  if (sink(layout.tail.data(), layout.tail.size())) {
    error = "cannot write the archive";
    return true;
  }
  return false;
}

bool CPackWriter::Build(std::string& out, std::string& error) const {
  CLayout layout;
  if (Plan(layout, error)) return true;
  // `out` is cleared only after Plan succeeds, so a Plan failure leaves it untouched.
  out.clear();
  return Emit(layout,
              [&](const char* data, size_t size) {
                out.append(data, size);
                return false;
              },
              error, {});
}

bool CPackWriter::WriteFile(const std::string& path, std::string& error,
                            const ProgressFunction& progress) const {
  CLayout layout;
  if (Plan(layout, error)) return true;
  CAtomicFile output;
  // Begin returns true on failure, with the reason in Error().
  if (output.Begin(path)) {
    error = output.Error();
    return true;
  }
  if (Emit(
          layout, [&](const char* data, size_t size) { return output.Write(data, size); }, error,
          progress)) {
    return true;
  }
  if (output.Commit()) {
    error = output.Error();
    return true;
  }
  return false;
}

}  // namespace sorbeth
