/*
 * Runs the copy, delete and clear_cache commands of the file tag. CopyGameFile streams a game file
 * to disk through a temporary file and reports one of three results, and RunFileTag turns those
 * results into log lines.
 */
#include "tags/file/FileTag.h"

#include <vector>

#include "base/Log.h"
#include "file/ArchiveTable.h"
#include "file/AtomicFile.h"
#include "file/DiskFiles.h"
#include "file/PackFile.h"

namespace sorbeth {
namespace {

// An absent attribute reads as an empty string.
std::string Attribute(const std::map<std::string, std::string>& attributes, const char* name) {
  auto it = attributes.find(name);
  return it == attributes.end() ? std::string() : it->second;
}

}  // namespace

FileCopyResult CopyGameFile(const std::string& source, const std::string& destination,
                            int* chunks) {
  if (chunks) *chunks = 0;
  CSorbethPackFile input;
  // Open, like the writer's Begin, Write and Commit below, returns true on failure.
  if (input.Open(source)) return FileCopyResult::kSourceMissing;
  // Truncating the destination would destroy the source when both are one file (a loose file
  // copied onto itself, or an entry copied over its own archive).
  if (FileStream existing = OpenDiskFileForReading(destination)) {
    if (IsSameDiskFile(existing.get(), input.GetStream())) {
      return FileCopyResult::kDestinationFailed;
    }
  }
  // The copy replaces the destination only once it is whole.
  CAtomicFile output;
  if (output.Begin(DiskPathForWriting(destination))) return FileCopyResult::kDestinationFailed;
  std::vector<char> buffer(kFileCopyChunkSize);
  // The loop ends when Read returns 0. A source of 2621440 bytes is read as 1048576, 1048576 and
  // 524288 bytes, so chunks ends at 3.
  while (size_t got = input.Read(buffer.data(), buffer.size())) {
    if (output.Write(buffer.data(), got)) return FileCopyResult::kDestinationFailed;
    if (chunks) ++*chunks;
  }
  // Only a successful commit makes the new file replace the destination.
  if (output.Commit()) return FileCopyResult::kDestinationFailed;
  return FileCopyResult::kCopied;
}

bool RunFileTag(const std::map<std::string, std::string>& attributes, const std::string& scriptFile,
                int line) {
  const std::string command = Attribute(attributes, "command");
  if (command == "copy") {
    switch (CopyGameFile(Attribute(attributes, "src"), Attribute(attributes, "dst"))) {
      case FileCopyResult::kSourceMissing:
        Log(1, "%s(%d): ファイルが見つかりません。", scriptFile, line);
        break;
      case FileCopyResult::kDestinationFailed:
        Log(1, "%s(%d): 書き込み先ファイルが作成できません。", scriptFile, line);
        break;
      case FileCopyResult::kCopied:
        break;
    }
  } else if (command == "delete") {
    // Nothing is logged, whatever the outcome of the delete.
    DeleteDiskFile(Attribute(attributes, "target"));
  } else if (command == "clear_cache") {
    ClearArchiveCaches();
  }
  return false;
}

}  // namespace sorbeth
