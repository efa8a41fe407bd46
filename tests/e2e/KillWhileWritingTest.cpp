// Files the engine and its tools write survive a kill at any moment: the engine (and the archive
// tool) is killed with SIGKILL at random points while it writes in a loop, and every file left
// under its own name is whole. The only other files are the hidden temporaries of interrupted
// writes, which the next write of the same file removes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "E2eSupport.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "file/ArchiveTable.h"
#include "file/AtomicFile.h"
#include "file/MemoryFile.h"
#include "graphics/Png.h"
#include "graphics/Surface.h"
#include "script/SorbethVariables.h"

extern char** environ;

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

// Starts a program (no shell, output discarded) and kills it `delay` after `ready` holds (checked
// every millisecond, for 60 seconds at most).
void RunAndKill(
    const std::vector<std::string>& argv, std::chrono::milliseconds delay,
    const std::function<bool()>& ready = [] { return true; }) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0) << argv[0];
  for (int waited = 0; waited < 60000 && !ready(); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(delay);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool IsTemporary(const std::string& name) {
  return name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string::npos;
}

// Checks every file of `folder`: temporaries are counted (at most one per target), every other
// file is handed to `check`. Returns the number of temporaries.
int CheckFolder(
    const fs::path& folder,
    const std::function<void(const std::string& name, const std::string& bytes)>& check) {
  int temporaries = 0;
  std::map<std::string, int> perTarget;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (IsTemporary(name)) {
      ++temporaries;
      EXPECT_EQ(++perTarget[name.substr(0, name.size() - 6)], 1) << "stale temporary " << name;
    } else if (entry.is_regular_file()) {
      check(name, ReadFileBytes(entry.path()));
    }
  }
  return temporaries;
}

// An input script with a click every other frame: a game that waits for clicks in a loop keeps
// going until it is killed.
std::string ClickEveryOtherFrame() {
  std::string input;
  for (int frame = 2; frame < 20000; frame += 2) input += std::to_string(frame) + " click 5 5\n";
  return input;
}

// The engine's command line for `game`, headless, reading `input` as its input script.
std::vector<std::string> HeadlessRun(CE2eGame& game, const std::string& input) {
  const fs::path script = game.Folder().parent_path() / "input.txt";
  WriteFileBytes(script, input);
  return {EngineExe(), game.Folder().string(), "-headless", "-input", script.string()};
}

// The inode of `file`, 0 when it is missing: each atomic write gives the file a new one.
ino_t InodeOf(const fs::path& file) {
  struct stat info;
  return stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string Pattern(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(KillWhileWriting, SaveFilesScreenshotsAndCopiesAreAlwaysWhole) {
  const std::string pad(60000, 'p');
  const std::string data = Pattern(3 << 20, 1);
  // Each round writes the persistent game file (a "g." variable changed before a click wait), a
  // screenshot and a copy of a 3 MiB file; a click every other frame keeps it going. The system
  // file is written at the start.
  CE2eGame game({{"main.iet", "[var name=g.pad data=" + pad +
                                  "]\n*loop\n"
                                  "[var name=g.n data=\"$g.n + 1\"]\n"
                                  "[takess][savess file=shot]\n"
                                  "[file command=copy src=data.bin dst=save/copy.bin]\n"
                                  "[@]\n[jump label=loop]\n"},
                 {"data.bin", data}});
  const std::string input = ClickEveryOtherFrame();
  const std::vector<std::string> argv = HeadlessRun(game, input);
  const fs::path save = game.Folder() / "save";

  std::mt19937 random(20);
  int interrupted = 0, checked = 0;
  // Each atomic write gives the file a new inode: the kill comes a random moment after this run
  // has written the persistent file once, while it goes on writing.
  auto inode = [&] { return InodeOf(save / "saveg.dat"); };
  for (int round = 0; round < 20; ++round) {
    const ino_t before = inode();
    RunAndKill(argv, std::chrono::milliseconds(random() % 100), [&] { return inode() != before; });
    interrupted += CheckFolder(save, [&](const std::string& name, const std::string& bytes) {
      ++checked;
      if (name == "saveg.dat") {
        CSorbeth engine;
        ASSERT_FALSE(engine.SaveData().LoadBytes(bytes, CSaveData::kKindGlobal)) << round;
        EXPECT_EQ(engine.Variables().EvaluateToString("g.pad"), pad) << round;
        EXPECT_GT(std::atoi(engine.Variables().EvaluateToString("g.n").c_str()), 0) << round;
      } else if (name == "system.dat") {
        CSorbeth engine;
        EXPECT_FALSE(engine.SaveData().LoadBytes(bytes, CSaveData::kKindSystem)) << round;
      } else if (name == "shot.png") {
        CSurface shot;
        CMemoryImageStream stream(bytes);
        EXPECT_FALSE(CPng().Load(&shot, stream)) << round;
      } else if (name == "copy.bin") {
        EXPECT_TRUE(bytes == data) << "copy of " << bytes.size() << " bytes, round " << round;
      } else {
        ADD_FAILURE() << "unexpected file " << name;
      }
    });
  }
  EXPECT_GT(checked, 0) << "no run got as far as writing";
  EXPECT_GT(interrupted, 0) << "no kill landed during a write";
  // A run that ends normally removes what the killed ones left.
  game.Run({"-frames", "20"}, input);
  EXPECT_EQ(CheckFolder(save, [](const std::string&, const std::string&) {}), 0);
}

TEST(KillWhileWriting, GameSavesWrittenInALoopAlwaysLoad) {
  const std::string pad(60000, 'p');
  // Each round saves the game and, at the click wait, writes the automatic save too.
  CE2eGame game({{"main.iet", "[autosave allow=2][var name=pad data=" + pad +
                                  "]\n*loop\n"
                                  "[var name=n data=\"$n + 1\"]\n"
                                  "[save file=slot.dat]\n"
                                  "[@]\n[jump label=loop]\n"}});
  const std::string input = ClickEveryOtherFrame();
  const std::vector<std::string> argv = HeadlessRun(game, input);
  const fs::path save = game.Folder() / "save";

  std::mt19937 random(22);
  int interrupted = 0, loaded = 0;
  auto inode = [&] { return InodeOf(save / "slot.dat"); };
  for (int round = 0; round < 20; ++round) {
    const ino_t before = inode();
    RunAndKill(argv, std::chrono::milliseconds(random() % 100), [&] { return inode() != before; });
    interrupted += CheckFolder(save, [&](const std::string& name, const std::string& bytes) {
      CSorbeth engine;
      if (name == "slot.dat" || name == CSaveData::kAutosaveFile) {
        ++loaded;
        ASSERT_FALSE(engine.SaveData().LoadBytes(bytes, CSaveData::kKindGame)) << name << round;
        EXPECT_EQ(engine.Variables().EvaluateToString("pad"), pad) << name << round;
        EXPECT_GT(std::atoi(engine.Variables().EvaluateToString("n").c_str()), 0) << round;
        EXPECT_EQ(engine.Caret().file, "main.iet") << name << round;
      } else if (name == "saveg.dat" || name == "system.dat") {
        EXPECT_FALSE(engine.SaveData().LoadBytes(bytes)) << name << round;
      } else {
        ADD_FAILURE() << "unexpected file " << name;
      }
    });
  }
  EXPECT_GT(loaded, 0) << "no run got as far as saving";
  EXPECT_GT(interrupted, 0) << "no kill landed during a write";
}

TEST(KillWhileWriting, PackedArchivesAreAlwaysWhole) {
  CTempDir dir;
  const std::string big = Pattern(24 << 20, 2);
  WriteFileBytes(dir / "game" / "main.iet", "[l]\n");
  WriteFileBytes(dir / "game" / "movie.bin", big);
  const fs::path archive = dir / "out" / "root.pfs";
  fs::create_directories(archive.parent_path());
  std::mt19937 random(21);
  int interrupted = 0;
  auto temporaries = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(archive.parent_path())) {
      if (IsTemporary(entry.path().filename().string())) names.insert(entry.path().filename());
    }
    return names;
  };
  for (int round = 0; round < 8; ++round) {
    // The kill comes a random moment after this run has begun a temporary file of its own.
    const std::set<std::string> before = temporaries();
    RunAndKill({PackExe(), (dir / "game").string(), archive.string()},
               std::chrono::milliseconds(random() % 40), [&] { return temporaries() != before; });
    interrupted +=
        CheckFolder(archive.parent_path(), [&](const std::string& name, const std::string& bytes) {
          ASSERT_EQ(name, "root.pfs");
          CMemoryFile file(bytes);
          CArchiveEntries entries;
          ASSERT_FALSE(ReadArchiveIndex(file, 0, entries)) << round;
          ASSERT_EQ(entries.size(), 2u) << round;
          const CPackFileHeader& movie = entries.at("movie.bin").header;
          EXPECT_TRUE(bytes.compare(movie.offset, movie.size, big) == 0) << round;
        });
  }
  EXPECT_GT(interrupted, 0) << "no kill landed during a write";
}

}  // namespace
}  // namespace sorbeth::test
