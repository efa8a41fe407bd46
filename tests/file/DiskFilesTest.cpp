// Game names on this file system: separators, case, Shift_JIS names, writing, directories.
#include <algorithm>

#include "FileTestSupport.h"
#include "base/DynamicVariables.h"
#include "base/TextCodec.h"
#include "file/DiskFiles.h"
#include "file/PackFile.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

TEST_F(FileLayerTest, CreateForWritingMakesEveryDirectoryOfThePath) {
  ASSERT_FALSE(CreateForWriting("save/a/b.dat"));
  EXPECT_TRUE(fs::is_directory(dir_ / "save"));
  EXPECT_TRUE(fs::is_directory(dir_ / "save/a"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "save/a/b.dat"));
  EXPECT_EQ(fs::file_size(dir_ / "save/a/b.dat"), 0u);

  Write("save/a/c.dat", "old contents");
  FileStream stream;
  ASSERT_FALSE(CreateForWriting("save\\a/c.dat", &stream));
  std::fputs("new", stream.get());
  stream.reset();
  EXPECT_EQ(Read("save/a/c.dat"), "new");

  Write("blocker", "");
  EXPECT_TRUE(CreateForWriting("blocker/x.dat"));
}

TEST_F(FileLayerTest, LooseFilesAreFoundIgnoringCase) {
  Write("Image/BG/Sky.PNG", "sky");
  Write("same.txt", "lower");
  Write("SAME.txt", "upper");
  CSorbethPackFile file;
  struct Case {
    const char* name;
    const char* bytes;
  };
  for (const Case& c : {Case{"image/bg/sky.png", "sky"}, Case{"IMAGE\\BG\\SKY.PNG", "sky"},
                        Case{"./image/../Image/bg/sky.png", "sky"}, Case{"same.txt", "lower"},
                        Case{"SAME.txt", "upper"},
                        // of two names differing only in case, the smaller is taken
                        Case{"Same.TXT", "upper"}}) {
    ASSERT_FALSE(file.Open(c.name)) << c.name;
    EXPECT_EQ(ReadRest(file), c.bytes) << c.name;
    std::string asked = c.name;
    std::replace(asked.begin(), asked.end(), '/', '\\');
    EXPECT_EQ(file.GetName(), asked) << "the name as asked, with its separators made \\";
  }
  EXPECT_TRUE(file.Open("image/bg/cloud.png"));
}

// The listing cache must not hide a file written through the file layer, nor outlive the cache
// clearing of the `file` tag.
TEST_F(FileLayerTest, CachedListingsFollowWritesAndClearing) {
  fs::create_directories(dir_ / "Save");
  CSorbethPackFile file;
  EXPECT_TRUE(file.Open("save/slot1.dat"));  // lists the game directory and Save

  ASSERT_FALSE(CreateForWriting("save/Slot1.dat"));  // goes into the existing Save
  EXPECT_TRUE(fs::exists(dir_ / "Save/Slot1.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "save"));
  EXPECT_FALSE(file.Open("SAVE/SLOT1.DAT"));

  ASSERT_FALSE(CreateForWriting("save/new/deep.dat"));
  EXPECT_FALSE(file.Open("SAVE/NEW/DEEP.DAT"));

  // Written behind the layer's back: seen once the caches are cleared.
  Write("Save/Other.dat", "other");
  EXPECT_TRUE(file.Open("save/other.dat"));
  ClearArchiveCaches();
  ASSERT_FALSE(file.Open("save/other.dat"));
  EXPECT_EQ(ReadRest(file), "other");

  ASSERT_FALSE(DeleteDiskFile("SAVE/other.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "Save/Other.dat"));
  EXPECT_TRUE(file.Open("save/other.dat"));
}

// 表 is 0x95 0x5C in Shift_JIS: its second byte is the separator's byte, so only the converted
// name finds the file stored under its UTF-8 name.
TEST_F(FileLayerTest, ShiftJisNamesFindTheirUtf8Files) {
  const std::string utf8Dir = "画像", utf8File = "表示.png";
  Write(utf8Dir + "/" + utf8File, "picture");
  const std::string sjis = Utf8ToGameText(utf8Dir + "\\" + utf8File, kShiftJis);
  ASSERT_NE(sjis.find("\x95\x5C"), std::string::npos);
  CSorbethPackFile file;
  ASSERT_FALSE(file.Open(sjis));
  EXPECT_EQ(ReadRest(file), "picture");
  EXPECT_EQ(file.GetName(), sjis);

  // A name whose bytes exist on disk as they are is taken as it is.
  const std::string rawName = Utf8ToGameText("生.txt", kShiftJis);
  Write(rawName, "raw");
  Write("生.txt", "converted");
  ASSERT_FALSE(file.Open(rawName));
  EXPECT_EQ(ReadRest(file), "raw");

  // Writing a Shift_JIS name creates the UTF-8 file that reading finds.
  const std::string saveName = Utf8ToGameText("記録/一.dat", kShiftJis);
  ASSERT_FALSE(CreateForWriting(saveName));
  EXPECT_TRUE(fs::exists(dir_ / "記録/一.dat"));
  EXPECT_FALSE(file.Open(saveName));
}

TEST_F(FileLayerTest, SaveFilesAreReachedByJoinedPathsWithoutChangingDirectory) {
  fs::create_directories(dir_ / "saves");
  const fs::path before = fs::current_path();
  ASSERT_FALSE(CreateForWriting(JoinDiskPath((dir_ / "saves").string(), "sub\\a.dat")));
  EXPECT_TRUE(fs::exists(dir_ / "saves/sub/a.dat"));
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_EQ(JoinDiskPath("", "a\\b.dat"), "a/b.dat");
  EXPECT_EQ(JoinDiskPath("/x/", "b.dat"), "/x/b.dat");
  EXPECT_TRUE(ChangeDirectory(""));
}

}  // namespace
}  // namespace sorbeth::test
