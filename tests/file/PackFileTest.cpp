// Finding game files: disk, root archive, prefix archives, the missing-name set; reading inside
// an entry; the `file` tag.
#include <cstdint>
#include <limits>

#include "FileTestSupport.h"
#include "base/Log.h"
#include "file/PackFile.h"
#include "tags/file/FileTag.h"

namespace sorbeth::test {
namespace {

TEST_F(FileLayerTest, LooseFileWinsOverTheRootArchive) {
  Write("root.pfs", BuildArchive({{"a.txt", "archived"}, {"dir\\b.txt", "archived b"}}));
  Write("a.txt", "loose");
  Write("dir/b.txt", "loose b");
  CSorbethPackFile file;
  for (const char* name : {"a.txt", "dir/b.txt", "dir\\b.txt"}) {
    ASSERT_FALSE(file.Open(name)) << name;
    EXPECT_EQ(ReadRest(file).substr(0, 5), "loose") << name;
    EXPECT_EQ(file.GetArchiveName(), "") << name;
    EXPECT_EQ(file.GetHeader(), CPackFile::CHeader("", 0, file.GetSize())) << name;
  }
  // GetName reports the name with "/" turned into "\\", whichever spelling was opened.
  ASSERT_FALSE(file.Open("dir/b.txt"));
  EXPECT_EQ(file.GetName(), "dir\\b.txt");
}

// The archive sits at the tail of an executable (kMzTail). GetArchiveName returns the configured
// path exactly as it was set.
TEST_F(FileLayerTest, RootArchiveIsTheOneConfigured) {
  Write("game.exe", BuildArchive({{"boot.iet", "boot"}}, 2, CPackWriter::Wrapper::kMzTail));
  SetRootArchivePath((dir_ / "game.exe").string());
  CSorbethPackFile file;
  ASSERT_FALSE(file.Open("boot.iet"));
  EXPECT_EQ(ReadRest(file), "boot");
  EXPECT_EQ(file.GetArchiveName(), (dir_ / "game.exe").string());
}

// A name with no directory part is looked for only on disk and in the root archive. Open returns
// true for failure, and no entry is added to the missing-name set.
TEST_F(FileLayerTest, NameWithoutDirectoryFailsWithoutJoiningTheMissingSet) {
  Write("root.pfs", BuildArchive({{"a.txt", "a"}}));
  CSorbethPackFile file;
  EXPECT_TRUE(file.Open("none.txt"));
  EXPECT_FALSE(CArchiveTable::Instance().IsMissing("none.txt"));
  EXPECT_FALSE(file.IsOpen());
}

// image/a.png is found in image.pfs by loading it; the next lookup is served from the loaded
// archive, even though an archive named "image" (which the loading pass would try first) has
// appeared meanwhile.
TEST_F(FileLayerTest, PrefixArchivesLoadedEarlierArePreferred) {
  Write("image.pfs", BuildArchive({{"a.png", "from image.pfs"}}));
  CSorbethPackFile file;
  ASSERT_FALSE(file.Open("image/a.png"));
  EXPECT_EQ(ReadRest(file), "from image.pfs");
  EXPECT_EQ(file.GetArchiveName(), "image.pfs");
  EXPECT_EQ(file.GetName(), "image\\a.png");

  // "image" appears only after image.pfs is loaded. The second Open below still reads from
  // image.pfs.
  Write("image", BuildArchive({{"a.png", "from image"}}));
  ASSERT_FALSE(file.Open("image/a.png"));
  EXPECT_EQ(ReadRest(file), "from image.pfs");
}

// Both image.pfs (entry "bg\\sky.png") and image\\bg.pfs (entry "sky.png") could hold
// image/bg/sky.png, and the shorter prefix answers first. sea.png is absent from image.pfs, so the
// search goes on to image\\bg.pfs. Its name is reported with a backslash.
TEST_F(FileLayerTest, ShortestPrefixWinsAndDeeperPrefixesAreSearched) {
  Write("image.pfs", BuildArchive({{"bg\\sky.png", "image.pfs: bg\\sky.png"}}));
  Write("image/bg.pfs", BuildArchive({{"sky.png", "image\\bg.pfs: sky.png"},
                                      {"sea.png", "image\\bg.pfs: sea.png"}}));
  CSorbethPackFile file;
  ASSERT_FALSE(file.Open("image/bg/sky.png"));
  EXPECT_EQ(ReadRest(file), "image.pfs: bg\\sky.png");
  ASSERT_FALSE(file.Open("image/bg/sea.png"));
  EXPECT_EQ(ReadRest(file), "image\\bg.pfs: sea.png");
  EXPECT_EQ(file.GetArchiveName(), "image\\bg.pfs");
}

// After one failed lookup the name is recorded in its backslash form. From then on data.pfs is not
// even loaded (Find stays null) until clear_cache empties the caches.
TEST_F(FileLayerTest, MissingNamesSkipTheArchiveSearchUntilTheCachesAreCleared) {
  CSorbethPackFile file;
  EXPECT_TRUE(file.Open("data/x.txt"));
  EXPECT_TRUE(CArchiveTable::Instance().IsMissing("data\\x.txt"));

  Write("data.pfs", BuildArchive({{"x.txt", "archived"}}));
  EXPECT_TRUE(file.Open("data/x.txt")) << "served by the missing-name set";
  EXPECT_EQ(CArchiveTable::Instance().Find("data.pfs"), nullptr);

  Write("data/x.txt", "loose");
  ASSERT_FALSE(file.Open("data/x.txt")) << "the disk is still searched first";
  EXPECT_EQ(ReadRest(file), "loose");

  // With the loose copy gone and the caches cleared, the search starts afresh and now loads
  // data.pfs.
  std::filesystem::remove(dir_ / "data/x.txt");
  RunFileTag({{"command", "clear_cache"}}, "test.iet", 1);
  ASSERT_FALSE(file.Open("data/x.txt"));
  EXPECT_EQ(ReadRest(file), "archived");
}

// An entry of ten bytes between two others: no seek leaves it, no read returns a neighbour's byte.
TEST_F(FileLayerTest, SeekReadAndTellStayInsideTheEntry) {
  // Entry b lies between a and c, so a read running past its end would pick up a 'C'.
  Write("root.pfs", BuildArchive({{"a", "AAAAAAAAAA"}, {"b", "0123456789"}, {"c", "CCCCCCCCCC"}}));
  CSorbethPackFile file;
  ASSERT_FALSE(file.Open("b"));
  EXPECT_EQ(file.GetSize(), 10);
  EXPECT_EQ(file.Tell(), 0);

  // Each step gives the seek's expected result (0 done, -1 refused) and the position Tell must
  // report afterwards.
  struct Step {
    int64_t offset;
    int origin;
    int result;
    int64_t tell;
  };
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Origins 0, 1 and 2 count from the start, the current position and the end. As a trace: at 10,
  // {-3, 2} lands on 7; from 7, {-7, 1} lands on 0. A move from the current position that would
  // leave the entry succeeds without moving, while the same move from the start or the end is
  // refused.
  const Step steps[] = {
      {-1, 1, 0, 0},     // before the first byte from the current position: no move, success
      {-1, 0, -1, 0},    // before the first byte from the start: refused
      {1, 2, -1, 0},     // past the end from the end: refused
      {11, 0, -1, 0},    // past the end from the start
      {10, 0, 0, 10},    // the end itself is a position
      {1, 1, 0, 10},     // past the end from the current position: no move
      {-3, 2, 0, 7},     // from the end
      {kMax, 1, 0, 7},   // absurd offsets change nothing
      {kMin, 0, -1, 7},  //
      {kMin, 2, -1, 7},  //
      {-7, 1, 0, 0},     //
      {3, 7, -1, 0},     // unknown origin
  };
  // The steps run in order, each starting from the position the previous step left.
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.offset << " from " << step.origin);
    EXPECT_EQ(file.Seek(step.offset, step.origin), step.result);
    EXPECT_EQ(file.Tell(), step.tell);
  }
  char buffer[100];
  // Five of the ten bytes remain from position 5, so the 100-byte read is clipped to them.
  ASSERT_EQ(file.Seek(5, 0), 0);
  ASSERT_EQ(file.Read(buffer, sizeof(buffer)), 5u) << "only the entry's five remaining bytes";
  EXPECT_EQ(std::string(buffer, 5), "56789");
  EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 0u);
  ASSERT_EQ(file.Seek(-10, 2), 0);
  EXPECT_EQ(ReadRest(file), "0123456789");
}

// Before opening, Read gives 0 and Seek, Tell and Close give -1. After a successful Close the name
// is empty and the size is 0, and a second Close gives -1 again.
TEST_F(FileLayerTest, ClosedFileReportsNothing) {
  Write("x.txt", "x");
  CSorbethPackFile file;
  char byte;
  EXPECT_EQ(file.Read(&byte, 1), 0u);
  EXPECT_EQ(file.Seek(0, 0), -1);
  EXPECT_EQ(file.Tell(), -1);
  EXPECT_EQ(file.Close(), -1);
  ASSERT_FALSE(file.Open("x.txt"));
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(file.GetName(), "");
  EXPECT_EQ(file.GetSize(), 0);
  EXPECT_EQ(file.Close(), -1);
}

// Neither class opens a directory, and the failed lookup does not load "folder" as an archive.
TEST_F(FileLayerTest, DirectoriesAreNotFiles) {
  std::filesystem::create_directories(dir_ / "folder");
  CFile plain;
  EXPECT_TRUE(plain.Open("folder"));
  CSorbethPackFile file;
  EXPECT_TRUE(file.Open("folder"));
  EXPECT_EQ(CArchiveTable::Instance().Find("folder"), nullptr);
}

TEST_F(FileLayerTest, CloneKeepsTheClassAndReadsIndependently) {
  Write("root.pfs", BuildArchive({{"a", "AAAA"}, {"b", "0123456789"}}));
  CSorbethPackFile file;
  ASSERT_FALSE(file.Open("b"));
  ASSERT_EQ(file.Seek(4, 0), 0);

  // Clone(false) gives an unopened object of the same dynamic class.
  std::unique_ptr<CFile> fresh = file.Clone(false);
  EXPECT_NE(dynamic_cast<CSorbethPackFile*>(fresh.get()), nullptr);
  EXPECT_FALSE(fresh->IsOpen());

  // Clone(true) reopens the same entry at the original's position (4). After that the two
  // positions move independently.
  std::unique_ptr<CFile> copy = file.Clone(true);
  auto* packCopy = dynamic_cast<CSorbethPackFile*>(copy.get());
  ASSERT_NE(packCopy, nullptr);
  EXPECT_EQ(packCopy->GetName(), "b");
  EXPECT_EQ(packCopy->GetArchiveName(), "root.pfs");
  EXPECT_EQ(ReadRest(*copy), "456789");
  copy.reset();  // closing the clone leaves the original open
  EXPECT_EQ(ReadRest(file), "456789");

  // A plain CFile clones to a plain CFile.
  CFile plain;
  ASSERT_FALSE(plain.Open("root.pfs"));
  EXPECT_EQ(typeid(*plain.Clone(true)), typeid(CFile));
}

// The log lines of the `file` tag, collected at level 1.
class FileTagTest : public FileLayerTest {
 protected:
  // Log lines are collected through the observer into lines_. The console is pointed at a
  // temporary file so nothing reaches stdout. The destructor restores stdout before closing that
  // file.
  FileTagTest() {
    CLog& log = CLog::Instance();
    log.Reset();
    log.SetMode(1);
    log.SetLevel(3);
    log.SetEncoding(kUtf8);
    console_ = std::tmpfile();
    log.SetConsole(console_);
    log.SetObserver([this](const std::string& line) { lines_.push_back(line); });
  }
  ~FileTagTest() override {
    CLog::Instance().Reset();
    CLog::Instance().SetConsole(stdout);
    std::fclose(console_);
  }
  FILE* console_;
  std::vector<std::string> lines_;
};

// 2621440 bytes copied in chunks of at most one mebibyte make three chunks (1, 1 and 0.5). The
// entries on each side and the index-dependent byte pattern show any overrun or misplaced chunk.
TEST_F(FileTagTest, CopiesAnArchiveEntryInMegabyteChunks) {
  std::string big(2621440, '\0');  // 2.5 MiB
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 1000);
  Write("root.pfs", BuildArchive({{"a", "before"}, {"movie\\big.bin", big}, {"z", "after"}}));
  int chunks = 0;
  EXPECT_EQ(CopyGameFile("movie/big.bin", "out/copy.bin", &chunks), FileCopyResult::kCopied);
  EXPECT_EQ(chunks, 3);
  EXPECT_EQ(Read("out/copy.bin"), big);

  std::filesystem::remove(dir_ / "out/copy.bin");
  // RunFileTag returns false on success. It accepts a backslash source name and logs nothing on
  // success.
  EXPECT_FALSE(RunFileTag({{"command", "copy"}, {"src", "movie\\big.bin"}, {"dst", "out/copy.bin"}},
                          "scene.iet", 3));
  EXPECT_EQ(Read("out/copy.bin"), big);
  EXPECT_TRUE(lines_.empty());
}

// Each failure is logged once, prefixed by the script name and the line number in parentheses.
TEST_F(FileTagTest, ReportsMissingSourcesAndUnwritableDestinations) {
  Write("a.txt", "aaa");
  Write("blocker", "a file where a directory is needed");
  RunFileTag({{"command", "copy"}, {"src", "none.txt"}, {"dst", "x.txt"}}, "scene.iet", 12);
  // "blocker" is a regular file, so no directory can be made under it.
  RunFileTag({{"command", "copy"}, {"src", "a.txt"}, {"dst", "blocker/x.txt"}}, "scene.iet", 13);
  // Copying a file onto itself would truncate the source before reading it.
  RunFileTag({{"command", "copy"}, {"src", "a.txt"}, {"dst", "./a.txt"}}, "scene.iet", 14);
  EXPECT_EQ(lines_, (std::vector<std::string>{
                        "scene.iet(12): ファイルが見つかりません。",
                        "scene.iet(13): 書き込み先ファイルが作成できません。",
                        "scene.iet(14): 書き込み先ファイルが作成できません。",
                    }));
  // The source keeps its bytes, and a missing source creates no destination.
  EXPECT_EQ(Read("a.txt"), "aaa");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.txt"));
}

// Deleting a missing file, an unknown command and an empty attribute list all return false and log
// nothing.
TEST_F(FileTagTest, DeletesDiskFilesAndIgnoresOtherCommands) {
  Write("save/old.dat", "old");
  EXPECT_FALSE(RunFileTag({{"command", "delete"}, {"target", "save\\old.dat"}}, "s.iet", 1));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "save/old.dat"));
  EXPECT_FALSE(RunFileTag({{"command", "delete"}, {"target", "save/none.dat"}}, "s.iet", 2));
  EXPECT_FALSE(RunFileTag({{"command", "move"}, {"src", "a"}}, "s.iet", 3));
  EXPECT_FALSE(RunFileTag({}, "s.iet", 4));
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace sorbeth::test
