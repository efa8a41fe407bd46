/*
 * Checks how an argument vector becomes a name-to-value map, how that map is read back through the
 * dynamic-variables store, how screen-saver switches pick a start-up action, and how the built
 * engine answers its own command line. ParseCommandLine produces the maps, CDynamicVariables
 * stores one under kApplicationArgumentsKey, and CApplicationArguments answers Has and Value over
 * it. The parsing and decision cases run in-process, while the last test runs the engine
 * executable through RunCommand and compares the exit status and a part of the output.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include "app/ScreenSaver.h"
#include "support/TestSupport.h"

namespace sorbeth {
namespace {

using Map = CDynamicVariables::StringMap;

TEST(CommandLine, ArgumentVectorsGiveTheseEntries) {
  struct Case {
    std::vector<std::string> args;
    Map expected;
  };
  // The table pins the parser's rules: a word after a switch becomes its value unless it starts
  // with a dash itself, any run of leading dashes is stripped, other words are numbered from "0"
  // in order, a repeated switch keeps its last value ("a" ends as "2"), and a leading slash does
  // not make a switch. For example {"-size", "-5"} gives "size" and "5" both empty, because "-5"
  // is read as a switch, not a value.
  const Case cases[] = {
      {{}, {}},
      {{"-p", "1234"}, {{"p", "1234"}}},
      {{"-s"}, {{"s", ""}}},
      {{"-a", "-b", "x"}, {{"a", ""}, {"b", "x"}}},
      {{"game", "a quoted phrase"}, {{"0", "game"}, {"1", "a quoted phrase"}}},
      {{"--frames", "10", "---log", "out.txt"}, {{"frames", "10"}, {"log", "out.txt"}}},
      {{"x", "-a", "y", "z", "-b"}, {{"0", "x"}, {"a", "y"}, {"1", "z"}, {"b", ""}}},
      {{"-a", "1", "-a", "2", "p", "q"}, {{"a", "2"}, {"0", "p"}, {"1", "q"}}},
      {{"/p", "1234"}, {{"0", "/p"}, {"1", "1234"}}},
      {{"/games/demo", "-headless"}, {{"0", "/games/demo"}, {"headless", ""}}},
      {{"-", "--"}, {{"", ""}}},
      {{"", "-v", ""}, {{"0", ""}, {"v", ""}}},
      {{"-size", "-5"}, {{"size", ""}, {"5", ""}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseCommandLine(c.args), c.expected) << testing::PrintToString(c.args);
}

// The first argv entry is the program path and is dropped, so positional numbering starts at "0"
// with "game".
TEST(CommandLine, ProgramNameIsLeftOut) {
  const char* argv[] = {"/usr/bin/sorbeth", "game", "-fsr"};
  EXPECT_EQ(ParseCommandLine(3, argv), (Map{{"0", "game"}, {"fsr", ""}}));
}

// Names match case-sensitively ("FSR" is absent), and both a valueless switch and an absent name
// give an empty Value, so only Has tells them apart; an empty store has no arguments at all.
TEST(CommandLine, ArgumentsAreReadFromTheStore) {
  CDynamicVariables store;
  store.SetStringMap(kApplicationArgumentsKey, ParseCommandLine({"game", "-fsr", "-log", "x"}));
  CApplicationArguments args = CApplicationArguments::FromStore(store);
  EXPECT_TRUE(args.Has("fsr"));
  EXPECT_EQ(args.Value("fsr"), "");
  EXPECT_EQ(args.Value("log"), "x");
  EXPECT_EQ(args.Value("0"), "game");
  EXPECT_FALSE(args.Has("FSR"));
  EXPECT_FALSE(args.Has("1"));
  EXPECT_EQ(args.Value("missing"), "");
  EXPECT_FALSE(CApplicationArguments::FromStore(CDynamicVariables()).Has("0"));
}

TEST(ScreenSaver, SwitchesDecideWhatStartUpDoes) {
  using A = ScreenSaverAction;
  struct Case {
    bool screen_saver;
    std::vector<std::string> args;
    A expected;
  };
  // Without the screen-saver flag these cases always start. With it, no switch, -c or "/s" (a
  // positional word, not a switch) shows the settings, "p" in either case shuts down even beside
  // "-s", and "s" in either case starts.
  const Case cases[] = {
      {false, {}, A::kStart},           {false, {"-p", "1234"}, A::kStart},
      {true, {}, A::kShowSettings},     {true, {"-c"}, A::kShowSettings},
      {true, {"/s"}, A::kShowSettings}, {true, {"-p", "1234"}, A::kShutDown},
      {true, {"-P"}, A::kShutDown},     {true, {"-s", "-p"}, A::kShutDown},
      {true, {"-s"}, A::kStart},        {true, {"-S"}, A::kStart},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideScreenSaver(c.screen_saver, CApplicationArguments(ParseCommandLine(c.args))),
              c.expected)
        << c.screen_saver << " " << testing::PrintToString(c.args);
  }
}

// The engine's own command line, run as a person would type it: help and version end at once,
// and every mistake ends with status 2 and names what is wrong.
TEST(CommandLine, TheEngineAnswersItsCommandLine) {
  // The folder holds a regular file so that cases can name both a path that does not exist and one
  // that is not a folder.
  test::CTempDir dir;
  test::WriteFileBytes(dir / "notes.txt", "not a game");
  const std::string missing = (dir / "no-such-game").string();
  const std::string file = (dir / "notes.txt").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string expected;  // a part of the output
  };
  // Help wins over a bogus switch, and every error exits with status 2. Switch errors are reported
  // before the game folder is checked, since several cases pass a missing folder and still expect
  // the switch message.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: sorbeth [GAME_DIR] [switches]"},
      {{"-h"}, 0, "  -frames N "},
      {{"--help", "-bogus"}, 0, "  -log FILE "},
      {{"--version"}, 0, "sorbeth "},
      {{"-version"}, 0, " build, "},
      {{missing, "-frmes", "10"}, 2, "unknown switch -frmes (did you mean -frames?)\n"},
      {{"--bogus"}, 2, "sorbeth: unknown switch -bogus\nTry 'sorbeth --help'."},
      {{missing, "-frames"}, 2, "-frames needs a value (N)"},
      {{missing, "-log", "-headless"}, 2, "-log needs a value (FILE)"},
      {{"-fsr", missing}, 2, "-fsr takes no value (put the game folder first)"},
      {{missing, "-headless"}, 2, "the game folder " + missing + " does not exist"},
      {{file, "-headless"}, 2, file + " is not a folder"},
  };
  for (const Case& c : cases) {
    // argv[0] is the engine's path, as a shell would pass it.
    std::vector<std::string> argv = {test::EngineExe()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const test::CommandResult run = test::RunCommand(argv);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args) << "\n" << run.output;
    // Only a part of the output is matched, so the text around it may change without breaking the
    // test.
    EXPECT_NE(run.output.find(c.expected), std::string::npos)
        << testing::PrintToString(c.args) << "\n" << run.output;
  }
}

}  // namespace
}  // namespace sorbeth
