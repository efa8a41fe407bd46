/*
 * Turns an archive's index, as loaded into the shared archive table, into a name-sorted list of
 * entries, each giving the file and byte offset that hold its data. DisplayName and ExtractionPath
 * map a stored name to UTF-8 and to a path that stays under a chosen directory. ExtractEntry
 * copies one entry's bytes from its holder into that path. ReadArchiveContents runs first, since
 * the other steps work from the entries it returns.
 */
#include "ArchiveContents.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/TextCodec.h"
#include "file/ArchiveTable.h"

namespace sorbeth::pack {

namespace fs = std::filesystem;

namespace {

// Entries are copied in 1 MiB pieces, so a large entry needs no buffer of its own size.
constexpr size_t kCopyChunk = 1 << 20;

// Lets FilePtr close its file on every return path; a null pointer is skipped.
struct CFileCloser {
  void operator()(FILE* file) const {
    if (file) std::fclose(file);
  }
};
using FilePtr = std::unique_ptr<FILE, CFileCloser>;

}  // namespace

bool ReadArchiveContents(const std::string& path, std::vector<CContentEntry>& entries,
                         std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    error = "cannot open the archive " + path;
    return true;
  }
  CArchiveTable& table = CArchiveTable::Instance();
  // The archive is loaded into the process-wide table and then looked up by the same path; either
  // failing means no index was found.
  if (LoadArchiveIntoTable(path, false) || !table.Find(path)) {
    error = path + " is not an archive (no pf0 to pf3 index)";
    return true;
  }
  // Cleared only after loading succeeded, so on failure entries keeps its previous contents.
  entries.clear();
  for (const auto& [name, entry] : *table.Find(path)) {
    entries.push_back({name, static_cast<uint32_t>(entry.header.size),
                       table.HolderPath(entry.holder), static_cast<uint32_t>(entry.header.offset)});
  }
  // Sorting compares the stored bytes, not the converted display names.
  std::sort(entries.begin(), entries.end(),
            [](const CContentEntry& a, const CContentEntry& b) { return a.name < b.name; });
  return false;
}

std::string DisplayName(const std::string& name) {
  // Names already valid as UTF-8, plain ASCII included, are kept as they are.
  if (IsValidUtf8(name)) return name;
  return ConvertText(name, "CP932", "UTF-8");
}

fs::path ExtractionPath(const fs::path& directory, const std::string& name) {
  const std::string utf8 = DisplayName(name);
  if (utf8.empty() || utf8.find('\0') != std::string::npos) return {};
  fs::path path = directory;
  size_t start = 0;
  while (true) {
    // Both separators split components: "bg\a.png" and "bg/a.png" both give directory/bg/a.png,
    // while "\a", "a\\b" or a trailing "a\" contain an empty component and are refused.
    const size_t end = utf8.find_first_of("\\/", start);
    const std::string component = utf8.substr(start, end - start);
    // Every component names a file or folder inside the directory: nothing empty (an absolute
    // name starts with one), no way up, no drive.
    if (component.empty() || component == "." || component == ".." ||
        component.find(':') != std::string::npos) {
      return {};
    }
    path /= component;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return path;
}

bool ExtractEntry(const CContentEntry& entry, const fs::path& target, std::string& error) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  FilePtr in(std::fopen(entry.holder.c_str(), "rb"));
  if (!in || std::fseek(in.get(), static_cast<long>(entry.offset), SEEK_SET) != 0) {
    error = "cannot read " + entry.holder;
    return true;
  }
  // The process ID in the temporary name keeps two processes extracting to the same target from
  // writing one shared file.
  const fs::path temporary =
      target.parent_path() / (target.filename().string() + ".tmp-" + std::to_string(getpid()));
  FilePtr out(std::fopen(temporary.c_str(), "wb"));
  if (!out) {
    error = "cannot write " + target.string();
    return true;
  }
  std::vector<char> buffer(kCopyChunk);
  int64_t left = entry.size;
  bool failed = false;
  // A short read counts as failure, so an entry running past the end of its holder is not left
  // partly written.
  while (left > 0 && !failed) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(left, buffer.size()));
    const size_t got = std::fread(buffer.data(), 1, want, in.get());
    failed = got != want || std::fwrite(buffer.data(), 1, got, out.get()) != got;
    left -= static_cast<int64_t>(got);
  }
  // Flush and close are checked because write errors can surface only there; release hands the
  // file to fclose so FilePtr does not close it a second time.
  failed = std::fflush(out.get()) != 0 || failed;
  failed = std::fclose(out.release()) != 0 || failed;
  if (failed) {
    fs::remove(temporary, ec);
    error = "cannot copy " + DisplayName(entry.name) + " to " + target.string();
    return true;
  }
  // The target is replaced only by a complete copy; on any failure the temporary file is removed.
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    error = "cannot write " + target.string();
    return true;
  }
  return false;
}

}  // namespace sorbeth::pack
