#include <gtest/gtest.h>

#include "file/ArchiveTable.h"
#include "file/MemoryFile.h"
#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {

TEST(MemoryFile, ReadsAndSeeksLikeAFileOnDisk) {
  CMemoryFile file("0123456789");
  char buffer[8] = {};
  EXPECT_EQ(file.GetSize(), 10);
  EXPECT_EQ(file.Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(file.Seek(-2, 2), 0);
  EXPECT_EQ(file.Read(buffer, 8), 2u);
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(file.Read(buffer, 8), 0u);
  EXPECT_EQ(file.Seek(-11, 2), -1);  // before the first byte: the position stays
  EXPECT_EQ(file.Tell(), 10);
  EXPECT_EQ(file.Seek(5, 0), 0);
  EXPECT_EQ(file.Seek(100, 1), 0);  // past the end is kept; reads from there give nothing
  EXPECT_EQ(file.Read(buffer, 1), 0u);
  EXPECT_TRUE(file.Open("anything"));
}

// Found by fuzzing: an archive whose index is empty made the reader ask for 0 bytes into the
// data of an empty vector, a null pointer, which reached memcpy.
TEST(MemoryFile, AnArchiveWithAnEmptyIndexReadsWithoutEntries) {
  const std::string crash =
      ReadFileBytes(SourceDir() / "fuzz" / "crashes" / "archive" / "pf2-empty-index");
  ASSERT_EQ(crash.substr(0, 7), std::string("pf2\0\0\0\0", 7));
  CMemoryFile file(crash);
  CArchiveEntries entries;
  EXPECT_FALSE(ReadArchiveIndex(file, 0, entries));
  EXPECT_TRUE(entries.empty());
  char none;
  EXPECT_EQ(CMemoryFile("abc").Read(nullptr, 0), 0u);
  EXPECT_EQ(CMemoryFile("").Read(&none, 1), 0u);
}

}  // namespace
}  // namespace sorbeth::test
