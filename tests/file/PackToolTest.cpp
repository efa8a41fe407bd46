// The sorbeth-pack command line.
#include <algorithm>

#include "FileTestSupport.h"
#include "file/PackFile.h"
#include "file/PackWriter.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

// The fixture builds a "game" tree of three files in nested directories, one of them 300000 bytes
// long.
class PackTool : public FileLayerTest {
 protected:
  PackTool() {
    Write("game/main.iet", "main scenario");
    Write("game/image/bg/sky.png", "sky");
    Write("game/sound/se.ogg", std::string(300000, 's'));
  }
  // Taking the arguments by value lets the executable's path be put in front without touching the
  // caller's vector.
  CommandResult Pack(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), PackExe());
    return RunCommand(arguments);
  }
  // No temporary file may stay beside the output.
  void ExpectNoLeftovers() {
    // Only the top level of the temporary directory is scanned, for names containing ".tmp-".
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
  }
};

// ResetArchiveState runs between variants because the cached archives would otherwise keep serving
// the previous root.pfs. The names are sorted so the check does not depend on the order
// ListEntries returns them in.
TEST_F(PackTool, PacksADirectoryInEveryVersionAndWrapper) {
  const std::vector<std::vector<std::string>> variants = {
      {"--version", "0"}, {"--version", "1"}, {"--version", "2"},
      {"--version", "3"}, {"--mz"},           {"--mz-tail", "--version", "0"},
  };
  for (const auto& options : variants) {
    std::vector<std::string> arguments = options;
    arguments.push_back("game");
    arguments.push_back("root.pfs");
    SCOPED_TRACE(::testing::PrintToString(arguments));
    CommandResult result = Pack(arguments);
    ASSERT_EQ(result.status, 0) << result.output;
    ResetArchiveState();
    CSorbethPackFile file;
    std::vector<std::string> names;
    ASSERT_FALSE(file.ListEntries("root.pfs", names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"image\\bg\\sky.png", "main.iet", "sound\\se.ogg"}));
    ASSERT_FALSE(file.Open("image/bg/sky.png"));
    EXPECT_EQ(ReadRest(file), "sky");
    ASSERT_FALSE(file.Open("sound/se.ogg"));
    EXPECT_EQ(ReadRest(file), std::string(300000, 's'));
  }
  ExpectNoLeftovers();
}

// The stub is 102 bytes ("MZ" plus 100). Part 7 is written as game.exe.007. Its main.iet replaces
// the base archive's copy, while sky.png is still read from the base.
TEST_F(PackTool, WritesNumberedPartsAndAppendsToAStub) {
  Write("patch/main.iet", "patched");
  Write("stub.exe", "MZ" + std::string(100, '\x90'));
  ASSERT_EQ(Pack({"game", "game.exe", "--mz", "--stub", "stub.exe"}).status, 0);
  ASSERT_EQ(Pack({"--part", "7", "patch", "game.exe", "--version", "1"}).status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "game.exe.007"));
  EXPECT_EQ(Read("game.exe").substr(0, 32),
            Read("stub.exe").substr(0, 28) + std::string("\x66\0\0\0", 4))
      << "the archive's offset (102, the stub's size) at position 28";
  SetRootArchivePath("game.exe");
  CSorbethPackFile file;
  ASSERT_FALSE(file.Open("main.iet"));
  EXPECT_EQ(ReadRest(file), "patched");
  ASSERT_FALSE(file.Open("image/bg/sky.png"));
  EXPECT_EQ(ReadRest(file), "sky");
}

// Status 2 marks argument errors, and status 1 marks failures found in the input or while writing.
// Writing and removing .keep leaves "empty" as an existing directory with no files.
TEST_F(PackTool, RejectsBadArgumentsAndItsOwnInput) {
  Write("old.pfs", "previous archive");
  Write("empty/.keep", "");
  fs::remove(dir_ / "empty/.keep");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  };
  // "game/image/../deeper.pfs" resolves into "game" and is refused like a direct path inside it.
  const Case cases[] = {
      {{"game"}, 2, "give an input directory and an output file"},
      {{"--version", "4", "game", "x.pfs"}, 2, "--version"},
      {{"--part", "1000", "game", "x.pfs"}, 2, "--part"},
      {{"--frobnicate", "game", "x.pfs"}, 2, "unknown option"},
      {{"--stub", "old.pfs", "game", "x.pfs"}, 2, "--stub goes with"},
      {{"--mz", "--mz-tail", "game", "x.pfs"}, 2, "only one"},
      {{"none", "x.pfs"}, 2, "not a directory"},
      {{"game", "game/inside.pfs"}, 2, "inside the input directory"},
      {{"game", "game/image/../deeper.pfs"}, 2, "inside the input directory"},
      {{"game", "."}, 2, "is a directory"},
      {{"--mz", "--stub", "old.pfs", "game", "old.pfs"}, 2, "same file as the stub"},
      {{"--mz", "--stub", "old.pfs", "game", "y.pfs"}, 1, "must start with \"MZ\""},
      {{"--version", "0", "empty", "old.pfs"}, 1, "at least one file"},
      {{"game", "missing/dir/x.pfs"}, 1, "temporary file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandResult result = Pack(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  // None of the failed runs created an output or replaced old.pfs.
  EXPECT_EQ(Read("old.pfs"), "previous archive") << "a failed run leaves the output alone";
  EXPECT_FALSE(fs::exists(dir_ / "x.pfs"));
  EXPECT_FALSE(fs::exists(dir_ / "y.pfs"));
  EXPECT_FALSE(fs::exists(dir_ / "game/inside.pfs"));
  ExpectNoLeftovers();

  // --help exits with 0.
  CommandResult help = Pack({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: sorbeth-pack"), std::string::npos);
}

// 2000 one-byte files make the tool print a progress line. --quiet removes all output.
TEST_F(PackTool, ShowsProgressOnLargeInputs) {
  for (int i = 0; i < 2000; ++i) Write("many/f" + std::to_string(i), "x");
  CommandResult result = Pack({"many", "many.pfs"});
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("100% (2000 of 2000 files)"), std::string::npos) << result.output;
  EXPECT_EQ(Pack({"--quiet", "many", "quiet.pfs"}).output, "");
  EXPECT_EQ(Pack({"game", "small.pfs"}).output, "") << "no progress line for small inputs";
}

// --list shows every entry, with its size and the file holding it, for every version, both
// executable forms and numbered parts.
TEST_F(PackTool, ListsEveryVersionWrapperAndPart) {
  // The patched main.iet is 8 bytes long. The list shows it in root.pfs.001 in place of the
  // 13-byte base entry, with one tab-separated line per name, sorted by name.
  Write("patch/main.iet", "patched!");
  const std::vector<std::vector<std::string>> variants = {
      {"--version", "0"}, {"--version", "1"}, {"--version", "2"},
      {"--version", "3"}, {"--mz"},           {"--mz-tail", "--version", "0"},
  };
  for (const auto& options : variants) {
    SCOPED_TRACE(::testing::PrintToString(options));
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"game", "root.pfs"});
    ASSERT_EQ(Pack(arguments).status, 0);
    arguments = options;
    arguments.insert(arguments.end(), {"--part", "1", "patch", "root.pfs"});
    ASSERT_EQ(Pack(arguments).status, 0);
    ResetArchiveState();
    CommandResult listed = Pack({"--list", "root.pfs"});
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_EQ(listed.output,
              "image\\bg\\sky.png\t3\troot.pfs\n"
              "main.iet\t8\troot.pfs.001\n"
              "sound\\se.ogg\t300000\troot.pfs\n");
  }
  // Both a missing file and a file that is not an archive exit with 1.
  EXPECT_EQ(Pack({"--list", "missing.pfs"}).status, 1);
  Write("not-an-archive.pfs", "plain text");
  EXPECT_EQ(Pack({"--list", "not-an-archive.pfs"}).status, 1);
}

// Backslashes in entry names become subdirectories under the -o folder.
TEST_F(PackTool, ExtractsAllOrNamedEntriesAndRefusesNamesThatLeaveTheFolder) {
  ASSERT_EQ(Pack({"--version", "3", "game", "root.pfs"}).status, 0);
  CommandResult all = Pack({"--extract", "root.pfs", "-o", "out"});
  ASSERT_EQ(all.status, 0) << all.output;
  EXPECT_EQ(Read("out/image/bg/sky.png"), "sky");
  EXPECT_EQ(Read("out/sound/se.ogg"), std::string(300000, 's'));
  EXPECT_EQ(Read("out/main.iet"), "main scenario");

  // An unknown name makes the run exit with 1 and be reported, yet the named entry that exists is
  // still extracted, and no other entry is.
  CommandResult some = Pack({"--extract", "root.pfs", "image/bg/sky.png", "nothere", "-o", "one"});
  EXPECT_EQ(some.status, 1);
  EXPECT_NE(some.output.find("no entry nothere"), std::string::npos) << some.output;
  EXPECT_TRUE(fs::exists(dir_.Path() / "one/image/bg/sky.png"));
  EXPECT_FALSE(fs::exists(dir_.Path() / "one/main.iet"));

  // An archive made elsewhere may name anything: such entries stay inside or are refused.
  CPackWriter writer;
  // Three of these names point outside the folder: a parent step, a rooted path and a drive
  // letter. The output has exactly three lines, one for each of these refused entries, and only
  // ok\\inside.txt is written.
  writer.AddData("..\\escape.txt", "out");
  writer.AddData("\\abs.txt", "abs");
  writer.AddData("C:\\drive.txt", "drive");
  writer.AddData("ok\\inside.txt", "in");
  std::string archive, error;
  ASSERT_FALSE(writer.Build(archive, error)) << error;
  Write("hostile.pfs", archive);
  CommandResult hostile = Pack({"--extract", "hostile.pfs", "-o", "safe"});
  EXPECT_EQ(hostile.status, 1);
  EXPECT_EQ(Read("safe/ok/inside.txt"), "in");
  EXPECT_FALSE(fs::exists(dir_.Path() / "escape.txt"));
  EXPECT_EQ(std::count(hostile.output.begin(), hostile.output.end(), '\n'), 3) << hostile.output;
  ExpectNoLeftovers();
}

}  // namespace
}  // namespace sorbeth::test
