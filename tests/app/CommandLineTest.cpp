#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include "app/ScreenSaver.h"

namespace sorbeth {
namespace {

using Map = CDynamicVariables::StringMap;

TEST(CommandLine, ArgumentVectorsGiveTheseEntries) {
  struct Case {
    std::vector<std::string> args;
    Map expected;
  };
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

TEST(CommandLine, ProgramNameIsLeftOut) {
  const char* argv[] = {"/usr/bin/sorbeth", "game", "-fsr"};
  EXPECT_EQ(ParseCommandLine(3, argv), (Map{{"0", "game"}, {"fsr", ""}}));
}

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

}  // namespace
}  // namespace sorbeth
