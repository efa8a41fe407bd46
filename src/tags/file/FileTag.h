// The `file` scenario tag: copy a game file, delete a disk file, clear the archive caches.
//
// The interpreter registers RunFileTag as the handler of the tag `file`:
//   [file command="copy" src="a/b.png" dst="save/b.png"]
//     Opens `src` as a game file (disk first, then the archives) and copies all of its bytes to
//     the disk file `dst`, named as CreateForWriting names it (missing directories are made) and
//     written through a temporary file that replaces an existing `dst` only once whole. Logs
//     "<file>(<line>): ファイルが見つかりません。" when `src` cannot be opened, and
//     "<file>(<line>): 書き込み先ファイルが作成できません。" when `dst` cannot be created or
//     written.
//   [file command="delete" target="save/b.png"]
//     Removes the disk file `target`; nothing is reported.
//   [file command="clear_cache"]
//     Empties the archive table, the missing-name set and the directory listings: every archive
//     is read again on its next use.
// Any other command does nothing. Paths are relative to the current directory (the game
// directory); the tag does not switch to the save directory. Errors go to the debug log at level 1.
#pragma once

#include <map>
#include <string>

namespace sorbeth {

// The copy moves the data in chunks of this many bytes through one buffer.
inline constexpr size_t kFileCopyChunkSize = 1048576;

enum class FileCopyResult { kCopied, kSourceMissing, kDestinationFailed };

// The "copy" command without its log lines. `chunks` (when given) receives the number of chunks
// written.
FileCopyResult CopyGameFile(const std::string& source, const std::string& destination,
                            int* chunks = nullptr);

// Runs one `file` tag. `attributes` are the tag's attributes (absent ones read as ""),
// `scriptFile` and `line` name the command for the log. Returns false: the tag never waits.
bool RunFileTag(const std::map<std::string, std::string>& attributes, const std::string& scriptFile,
                int line);

}  // namespace sorbeth
