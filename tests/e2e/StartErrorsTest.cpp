// A game that cannot start, or starts otherwise than its system.ini says, names the cause in one
// line: the setting or the file at fault.
#include <gtest/gtest.h>

#include <filesystem>

#include "E2eSupport.h"
#include "file/FileTestSupport.h"
#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {

// A valid start: each case removes or replaces files of the game built from this and kStartScript.
constexpr const char* kStartIni = "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\nSAVEPATH=save\n";
// A run that gets past start-up is recognised by x being 1.
constexpr const char* kStartScript = "[var name=x data=1]";

// The archive root.pfs holding main.iet, cut short so that the entry's bytes are missing.
std::string CutStartArchive() {
  // The 4000 spaces make the archive long enough that cutting its last 2000 bytes still leaves a
  // partial file.
  const std::string archive = BuildArchive({{"main.iet", std::string(4000, ' ') + kStartScript}});
  return archive.substr(0, archive.size() - 2000);
}

struct CStartCase {
  const char* title;
  std::map<std::string, std::string> files;  // over a game of kStartIni and main.iet; "" removes
  // 2 for a start that fails; 0 when the game starts and only warns.
  int status;
  const char* said;  // on standard error
};

// gtest prints this title for the parameter instead of a dump of the struct's bytes.
void PrintTo(const CStartCase& c, std::ostream* out) {
  *out << c.title;
}

class StartErrors : public ::testing::TestWithParam<CStartCase> {};

TEST_P(StartErrors, OneLineNamesTheCause) {
  const CStartCase& c = GetParam();
  CE2eGame game({{"system.ini", kStartIni}, {"main.iet", kStartScript}});
  for (const auto& [name, bytes] : c.files) {
    // remove returns false and does nothing when the file is absent, so a case may name a file the
    // baseline lacks, such as root.pfs.
    std::filesystem::remove(game.Folder() / name);
    // "<folder>" puts a directory in the file's place. An empty string leaves the file deleted,
    // and any other bytes become its new content.
    if (bytes == "<folder>") {
      std::filesystem::create_directories(game.Folder() / name);
    } else if (!bytes.empty()) {
      WriteFileBytes(game.Folder() / name, bytes);
    }
  }
  const std::string log = (game.Folder() / "run.log").string();
  // Three frames are enough for a game that starts to run its one-line script.
  const GameRun run = game.Run({"-frames", "3", "-log", log, "-loglevel", "1"});
  EXPECT_EQ(run.status, c.status) << run.output;
  EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  // The log has it too: a warning as it is, a cause in the start-up error box, after the
  // message of a failed start.
  const std::string logged = ReadFileBytes(log);
  EXPECT_NE(logged.find(c.said), std::string::npos) << logged;
  if (c.status == 2) {
    // find returns npos, the largest value, when a text is absent, so this also fails if the
    // failure header is missing while the cause is present.
    EXPECT_LT(logged.find("エンジンを起動できません。"), logged.find(c.said)) << logged;
  } else {
    // A warning must not stop the game: the script still ran and set x.
    EXPECT_EQ(run.Var("x"), "1") << "the game runs";
  }
}

// For example, StartIni("WIDTH=0") gives the baseline followed by WIDTH=0. The cases expect that
// later line to be the value the engine reports.
std::string StartIni(const std::string& line) {
  return std::string(kStartIni) + line + "\n";
}

// The screen-size rows cover a negative number, text, zero, exponent notation and a number beyond
// int range. Each of these fails with status 2, while a bad CHARSET, a negative cache size and a
// missing system.ini only warn.
INSTANTIATE_TEST_SUITE_P(
    Boot, StartErrors,
    ::testing::Values(
        CStartCase{"no boot file",
                   {{"main.iet", ""}},
                   2,
                   "the boot scenario cannot be read: main.iet is not in the game folder"},
        CStartCase{"empty BOOT", {{"system.ini", StartIni("BOOT=")}}, 2,
                   "BOOT in system.ini names no boot scenario"},
        CStartCase{"a folder named like the boot file",
                   {{"main.iet", "<folder>"}},
                   2,
                   "main.iet in the game folder is a folder, not a file"},
        CStartCase{"a root archive that is none",
                   {{"main.iet", ""}, {"root.pfs", "not an archive"}},
                   2,
                   "main.iet is not in the game folder, and root.pfs is not an archive that can "
                   "be read"},
        CStartCase{"a damaged root archive",
                   {{"main.iet", ""}, {"root.pfs", CutStartArchive()}},
                   2,
                   "main.iet is not in the game folder, and the index of the archive root.pfs is "
                   "damaged"},
        CStartCase{"WIDTH=-1", {{"system.ini", StartIni("WIDTH=-1")}}, 2,
                   "WIDTH=-1 in system.ini is not a screen size"},
        CStartCase{"WIDTH=abc", {{"system.ini", StartIni("WIDTH=abc")}}, 2,
                   "WIDTH=abc in system.ini is not a screen size"},
        CStartCase{"WIDTH=0", {{"system.ini", StartIni("WIDTH=0")}}, 2,
                   "WIDTH=0 in system.ini is not a screen size"},
        CStartCase{"WIDTH=1e12", {{"system.ini", StartIni("WIDTH=1e12")}}, 2,
                   "WIDTH=1e12 in system.ini is not a screen size"},
        CStartCase{"HEIGHT=99999999999", {{"system.ini", StartIni("HEIGHT=99999999999")}}, 2,
                   "HEIGHT=99999999999 in system.ini is not a screen size"},
        CStartCase{"CHARSET=abc", {{"system.ini", StartIni("CHARSET=abc")}}, 0,
                   "CHARSET=abc in system.ini names no known encoding"},
        CStartCase{"negative SURFACE_CACHE_SIZE", {{"system.ini", StartIni("SURFACE_CACHE_SIZE=-5")}},
                   0, "SURFACE_CACHE_SIZE=-5 in system.ini is negative: it is read as 0"},
        CStartCase{"no system.ini",
                   {{"system.ini", ""}},
                   0,
                   "there is no system.ini in the game folder"}));

// An image that cannot be loaded for SIDE_PICTURE is only logged; the game still exits with status
// 0.
TEST(StartErrors, AMissingSidePictureIsLogged) {
  CE2eGame game({{"system.ini", StartIni("SIDE_PICTURE=nowhere.png\nDEBUG_MODE=1\nDEBUG_LEVEL=1")},
                 {"main.iet", kStartScript}});
  const std::string log = (game.Folder() / "run.log").string();
  const GameRun run = game.Run({"-frames", "3", "-log", log});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(ReadFileBytes(log).find("SIDE_PICTURE nowhere.png cannot be loaded"),
            std::string::npos)
      << ReadFileBytes(log);
}

}  // namespace
}  // namespace sorbeth::test
