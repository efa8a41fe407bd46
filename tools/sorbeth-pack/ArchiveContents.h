// What sorbeth-pack shows and takes out of an archive: every entry of the archive and of its
// numbered parts, with the file that holds its bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sorbeth::pack {

struct CContentEntry {
  std::string name;  // as stored: bytes of the archive's encoding, `\` between directories
  int64_t size = 0;
  std::string holder;  // the archive or the numbered part the bytes are read from
  int64_t offset = 0;  // the entry's first byte in `holder`
};

// Reads the archive at `path` (any version, behind an executable header or not) and its numbered
// parts; the entries come sorted by name, a part's entry replacing the archive's. True on failure
// with `error` set.
bool ReadArchiveContents(const std::string& path, std::vector<CContentEntry>& entries,
                         std::string& error);

// The entry name as UTF-8 for display and for disk names: names stored in CP932 are converted.
std::string DisplayName(const std::string& name);

// Where `name` goes when extracted under `directory`; empty when the name would leave it (an
// absolute name, a drive, "." or ".." components, an empty component).
std::filesystem::path ExtractionPath(const std::filesystem::path& directory,
                                     const std::string& name);

// Copies the entry's bytes to `target` through a temporary file beside it, renamed when complete;
// directories are made as needed. True on failure with `error` set.
bool ExtractEntry(const CContentEntry& entry, const std::filesystem::path& target,
                  std::string& error);

}  // namespace sorbeth::pack
