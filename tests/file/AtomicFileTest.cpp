/*
 * Tests the atomic file writer: the target changes only at Commit, an abandoned or failed write
 * keeps the old bytes and leaves no stray file, and a later write removes temporaries left by
 * killed writes. Each test calls Begin, Write and Commit in that order, and a false return means
 * success. Names gives a folder's entries in sorted order, so folder contents can be compared with
 * fixed vectors.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "file/AtomicFile.h"
#include "support/ProcessProbes.h"
#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator yields entries in no set order, so sorting keeps the comparisons stable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, TheTargetChangesOnlyAtCommit) {
  CTempDir dir;
  const fs::path target = dir / "save.dat";
  WriteFileBytes(target, "old");
  CAtomicFile file;
  ASSERT_FALSE(file.Begin(target.string()));
  ASSERT_FALSE(file.Write("new ", 4));
  ASSERT_FALSE(file.Write("content", 7));
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(Names(dir.Path()).size(), 2u);  // the target and a hidden temporary
  ASSERT_FALSE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFileBytes(target), "new content");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"save.dat"});
  // Readable as any file the user writes, not only by its owner as a temporary is made.
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // umask can only be read by setting it, so it is set to 0 and then restored at once. With mask
  // 022, the expected mode is 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(AtomicFile, AnAbandonedOrFailedWriteKeepsTheOldFileAndLeavesNothing) {
  CTempDir dir;
  const fs::path target = dir / "shot.png";
  WriteFileBytes(target, "old");
  {
    CAtomicFile abandoned;
    ASSERT_FALSE(abandoned.Begin(target.string()));
    ASSERT_FALSE(abandoned.Write("partial", 7));
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"shot.png"});

  {
    // The disk takes only a few bytes: flushing the rest fails.
    CFileSizeLimit limit(4);
    // A true return means the write failed. The old file must still be intact afterwards.
    EXPECT_TRUE(WriteFileAtomically(target.string(), std::string(100000, 'x')));
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"shot.png"});

  CAtomicFile nowhere;
  // Begin fails because the folder is missing, and the later Write and Commit then fail too
  // instead of writing.
  EXPECT_TRUE(nowhere.Begin((dir / "missing" / "a.dat").string()));
  EXPECT_NE(nowhere.Error().find("temporary"), std::string::npos) << nowhere.Error();
  EXPECT_TRUE(nowhere.Write("x", 1));
  EXPECT_TRUE(nowhere.Commit());
}

TEST(AtomicFile, TheNextWriteRemovesWhatAKilledWriteLeft) {
  CTempDir dir;
  const std::string prefix = CAtomicFile::TemporaryPrefix("system.dat");
  // Two temporaries of killed writes, and files that only look alike.
  for (const std::string& name :
       {prefix + "a1b2c3", prefix + "Zz9Yy8", prefix + "short", prefix + "toolong1",
        CAtomicFile::TemporaryPrefix("other") + "a1b2c3"}) {
    WriteFileBytes(dir / name, "left over");
  }
  // Only the two six-character suffixes under this target's prefix are removed. The five- and
  // eight-character ones, and the other target's temporary, are kept.
  ASSERT_FALSE(WriteFileAtomically((dir / "system.dat").string(), "whole"));
  EXPECT_EQ(ReadFileBytes(dir / "system.dat"), "whole");
  EXPECT_EQ(Names(dir.Path()),
            (std::vector<std::string>{CAtomicFile::TemporaryPrefix("other") + "a1b2c3",
                                      prefix + "short", prefix + "toolong1", "system.dat"}));
}

}  // namespace
}  // namespace sorbeth::test
