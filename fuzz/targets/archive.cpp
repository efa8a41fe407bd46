// The archive index: an archive of any version ("pf0" to "pf3", behind an executable header or
// not), followed by up to three numbered parts, each introduced by the line "#part".
#include "FuzzInput.h"
#include "file/ArchiveTable.h"
#include "file/MemoryFile.h"

using namespace sorbeth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> files =
      fuzz::SplitInput(fuzz::AsText(data, size), "\n#part\n", 4);
  CArchiveEntries archive;
  CMemoryFile main{std::string(files[0])};
  if (ReadArchiveIndex(main, 0, archive)) return 0;
  for (uint32_t part = 1; part < files.size(); ++part) {
    CArchiveEntries entries;
    CMemoryFile file{std::string(files[part])};
    if (!ReadArchiveIndex(file, part, entries)) AddArchivePart(archive, entries);
  }
  // Every entry kept can be read whole from the file that holds it.
  for (const auto& [name, entry] : archive) {
    fuzz::Require(entry.holder < files.size(), "an entry is held by a file that was read");
    const int64_t fileSize = static_cast<int64_t>(files[entry.holder].size());
    fuzz::Require(entry.header.offset >= 0 && entry.header.size >= 0 &&
                      int64_t{entry.header.offset} + entry.header.size <= fileSize,
                  "an entry lies inside its file");
  }
  return 0;
}
