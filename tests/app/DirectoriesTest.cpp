/*
 * Checks the start-up path choices: the running executable's path, the game directory, the root
 * archive inside it, and the save directory with its fallback below the data home. The tests build
 * real files under a temporary directory, one changes the working directory through CWorkingDir,
 * and paths and environment values are all passed in explicitly, so nothing touches the real home.
 * Arguments reach ChooseGameDirectory as CApplicationArguments built by ParseCommandLine, the same
 * parser the command-line tests check.
 */
#include "app/Directories.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace sorbeth {
namespace {

namespace fs = std::filesystem;
using test::CTempDir;
using test::CWorkingDir;
using test::WriteFileBytes;

// Builds arguments from a plain vector with no program name, so its first word is positional "0".
CApplicationArguments Args(std::vector<std::string> args) {
  return CApplicationArguments(ParseCommandLine(args));
}

TEST(Directories, ExecutablePathIsThisProgram) {
  // With a null argument the path resolves to the running binary, here the test program itself.
  std::string path = ExecutablePath(nullptr);
  EXPECT_TRUE(fs::path(path).is_absolute());
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(fs::path(path).filename(), "test_app");
}

// Order of choice: positional argument "0" first, then the executable's directory if it holds one
// of the marker files, else the demo directory.
TEST(Directories, GameDirectoryChoice) {
  CTempDir temp;
  const std::string exe = (temp / "bin" / "sorbeth").string();
  const std::string demo = (temp / "demo").string();
  WriteFileBytes(exe, "");
  fs::create_directories(demo);

  // Nothing beside the executable: the demo game.
  EXPECT_EQ(ChooseGameDirectory(Args({}), exe, demo), demo);
  // Each of these makes the executable's directory a game.
  for (const char* name : {"system.ini", "main.iet", "sorbeth.pfs", "root.pfs", "SYSTEM.INI",
                           "Main.iet", "ROOT.PFS"}) {
    // Marker names match without regard to letter case (SYSTEM.INI, ROOT.PFS); each is removed
    // again so that the next name is tested alone.
    WriteFileBytes(temp / "bin" / name, "x");
    EXPECT_EQ(ChooseGameDirectory(Args({}), exe, demo), (temp / "bin").string()) << name;
    fs::remove(temp / "bin" / name);
  }
  // Unrelated files or a folder named like a game file do not.
  WriteFileBytes(temp / "bin" / "other.pfs", "x");
  // A directory named main.iet must not count, so a marker has to be a regular file, not just an
  // existing name.
  fs::create_directory(temp / "bin" / "main.iet");
  EXPECT_EQ(ChooseGameDirectory(Args({}), exe, demo), demo);

  // Positional argument 0 wins, made absolute and without a trailing separator.
  fs::create_directories(temp / "games" / "one");
  // Relative arguments resolve against the working directory, and "one/" and "./one/../one" both
  // normalise to the same absolute path without a trailing separator.
  CWorkingDir cwd(temp / "games");
  EXPECT_EQ(ChooseGameDirectory(Args({"one/", "-headless"}), exe, demo),
            (temp / "games" / "one").string());
  EXPECT_EQ(ChooseGameDirectory(Args({"./one/../one"}), exe, demo),
            (temp / "games" / "one").string());
  EXPECT_EQ(ChooseGameDirectory(Args({demo + "/"}), exe, demo), demo);
  // A switch value is not a game directory.
  EXPECT_EQ(ChooseGameDirectory(Args({"-log", "one"}), exe, demo), demo);
}

// An archive named after the executable is preferred over root.pfs, and the executable path itself
// is the result when neither can be opened.
TEST(Directories, RootArchiveChoice) {
  CTempDir temp;
  const fs::path game = temp / "game";
  fs::create_directories(game);
  const std::string exe = (temp / "bin" / "sorbeth").string();

  EXPECT_EQ(ChooseRootArchive(game.string(), exe), exe);

  WriteFileBytes(game / "root.pfs", "x");
  EXPECT_EQ(ChooseRootArchive(game.string(), exe), (game / "root.pfs").string());

  WriteFileBytes(game / "sorbeth.pfs", "x");
  EXPECT_EQ(ChooseRootArchive(game.string(), exe), (game / "sorbeth.pfs").string());

  // The executable's name up to its last dot names the archive.
  const std::string dotted = (temp / "bin" / "my.game.bin").string();
  // For "my.game.bin" the name up to the last dot is "my.game"; until My.Game.PFS exists, root.pfs
  // is chosen, and its different letter case still matches.
  EXPECT_EQ(ChooseRootArchive(game.string(), dotted), (game / "root.pfs").string());
  WriteFileBytes(game / "My.Game.PFS", "x");
  EXPECT_EQ(ChooseRootArchive(game.string(), dotted), (game / "My.Game.PFS").string());

  // A candidate that cannot be opened is skipped.
  fs::remove(game / "sorbeth.pfs");
  fs::remove(game / "root.pfs");
  // A directory named sorbeth.pfs cannot be opened, so the search moves on to Root.pfs; once that
  // is removed too, the executable is returned.
  fs::create_directory(game / "sorbeth.pfs");
  WriteFileBytes(game / "Root.pfs", "x");
  EXPECT_EQ(ChooseRootArchive(game.string(), exe), (game / "Root.pfs").string());
  fs::remove(game / "Root.pfs");
  EXPECT_EQ(ChooseRootArchive(game.string(), exe), exe);
}

// Fixture: a game directory whose name contains a space, data and home under the temporary folder,
// and a regular file that blocks any path below it.
class SaveDirectory : public testing::Test {
 protected:
  SaveDirectory() {
    fs::create_directories(game_);
    environment_.xdg_data_home = (temp_ / "data").string();
    environment_.home = (temp_ / "home").string();
    // A regular file: nothing can be created below it, whoever runs the tests.
    WriteFileBytes(temp_ / "blocker", "x");
  }
  // rfind with position 0 is a prefix test: any entry whose name begins with ".sorbeth" counts as
  // a leftover probe file.
  bool HasNoProbeLeft(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().rfind(".sorbeth", 0) == 0) return false;
    return true;
  }

  CTempDir temp_;
  fs::path game_ = temp_ / "My Game";
  SaveDirectoryEnvironment environment_;
};

TEST_F(SaveDirectory, EmptySettingMeansTheGameDirectory) {
  // An empty setting means the game directory itself, returned without the trailing "/".
  SaveDirectoryChoice choice = ChooseSaveDirectory(game_.string() + "/", "", environment_);
  EXPECT_EQ(choice.path, game_.string());
  EXPECT_FALSE(choice.fallback);
  EXPECT_TRUE(choice.writable);
  EXPECT_TRUE(HasNoProbeLeft(game_));
}

TEST_F(SaveDirectory, ConfiguredDirectoryIsCreatedOneLevel) {
  // Backslashes count as separators and leading or trailing ones are dropped, so all four settings
  // name game/save; repeating the loop on the now existing directory still succeeds.
  for (const char* setting : {"save", "save\\", "\\save", "save/"}) {
    SaveDirectoryChoice choice = ChooseSaveDirectory(game_.string(), setting, environment_);
    EXPECT_EQ(choice.path, (game_ / "save").string()) << setting;
    EXPECT_FALSE(choice.fallback) << setting;
    EXPECT_TRUE(fs::is_directory(game_ / "save")) << setting;
  }
  fs::create_directory(game_ / "data");
  // Only the last level is created: "data\\slots" works because data exists, while "a\\b" in the
  // next test fails because a does not.
  SaveDirectoryChoice nested = ChooseSaveDirectory(game_.string(), "data\\slots", environment_);
  EXPECT_EQ(nested.path, (game_ / "data" / "slots").string());
  EXPECT_TRUE(fs::is_directory(game_ / "data" / "slots"));
  EXPECT_TRUE(HasNoProbeLeft(game_ / "save"));
}

TEST_F(SaveDirectory, UnusableDirectoryFallsBackToTheDataHome) {
  const fs::path fallback = temp_ / "data" / "sorbeth" / "My Game";
  // Two levels that do not exist, a regular file, a path below a regular file.
  for (const char* setting : {"a\\b", "../blocker", "../blocker/save"}) {
    SaveDirectoryChoice choice = ChooseSaveDirectory(game_.string(), setting, environment_);
    EXPECT_EQ(choice.path, fallback.string()) << setting;
    EXPECT_TRUE(choice.fallback) << setting;
    EXPECT_TRUE(choice.writable) << setting;
    EXPECT_TRUE(fs::is_directory(fallback)) << setting;
  }
  EXPECT_FALSE(fs::exists(game_ / "a"));
  EXPECT_TRUE(fs::is_regular_file(temp_ / "blocker"));

  // A game directory that cannot be written, with an empty setting.
  SaveDirectoryChoice choice = ChooseSaveDirectory((temp_ / "blocker").string(), "", environment_);
  EXPECT_EQ(choice.path, (temp_ / "data" / "sorbeth" / "blocker").string());
  EXPECT_TRUE(choice.writable);
}

TEST_F(SaveDirectory, DataHomeDefaultsToTheHomeDirectory) {
  const fs::path expected = temp_ / "home" / ".local" / "share" / "sorbeth" / "My Game";
  // An empty or relative XDG data home is ignored and home/.local/share used instead.
  for (const char* xdg : {"", "relative/data"}) {
    environment_.xdg_data_home = xdg;
    SaveDirectoryChoice choice = ChooseSaveDirectory(game_.string(), "a/b", environment_);
    EXPECT_EQ(choice.path, expected.string()) << xdg;
    EXPECT_TRUE(choice.writable) << xdg;
  }
}

TEST_F(SaveDirectory, NothingWritableIsReported) {
  // The fallback root lies below a regular file, so it cannot be created: fallback stays true but
  // writable is false.
  environment_.xdg_data_home = (temp_ / "blocker" / "data").string();
  SaveDirectoryChoice choice = ChooseSaveDirectory(game_.string(), "a/b", environment_);
  EXPECT_TRUE(choice.fallback);
  EXPECT_FALSE(choice.writable);

  // With an empty environment there is no fallback root, so the configured path comes back
  // unchanged, with neither fallback nor writable set.
  environment_ = {};
  choice = ChooseSaveDirectory(game_.string(), "a/b", environment_);
  EXPECT_EQ(choice.path, (game_ / "a" / "b").string());
  EXPECT_FALSE(choice.fallback);
  EXPECT_FALSE(choice.writable);
}

}  // namespace
}  // namespace sorbeth
