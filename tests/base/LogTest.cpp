// The debug log's bounds: indentation by call depth, control characters on the terminal and the
// debug console, and the size of the log file, standard output and the console's text.
#include "base/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {

// A log in mode 1 at level 3 whose standard output is a file of the test.
struct LogFixture : ::testing::Test {
  LogFixture() {
    console = std::fopen((dir.Path() / "console").c_str(), "w");
    log.SetConsole(console);
    log.SetMode(1);
    log.SetLevel(3);
  }
  ~LogFixture() override {
    log.Reset();
    if (console) std::fclose(console);
  }
  std::string Console() {
    std::fflush(console);
    return ReadFileBytes(dir.Path() / "console");
  }

  CTempDir dir;
  CLog& log = CLog::Instance();
  FILE* console = nullptr;
};

TEST_F(LogFixture, IndentationShowsDeepCallsAsANumber) {
  int depth = 0;
  log.SetCallDepth([&] { return depth; });
  std::vector<std::string> lines;
  log.SetObserver([&](const std::string& line) { lines.push_back(line); });
  for (int d : {3, 32, 33, 49000}) {
    depth = d;
    log.Write(1, "x");
  }
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(6, ' ') + "x", std::string(64, ' ') + "x",
                                             std::string(64, ' ') + "[33] x",
                                             std::string(64, ' ') + "[49000] x"}));
}

TEST_F(LogFixture, ControlCharactersAreEscapedOnTheTerminalAndKeptInTheFile) {
  const std::filesystem::path file = dir.Path() / "log.txt";
  ASSERT_FALSE(log.OpenFile(file.string()));
  // An escape sequence that clears a terminal, a bell, a carriage return, DEL and the C1 CSI.
  const std::string text =
      "a\x1b[2J\x07\rb\x7f\tc\xc2\x9b"
      "1m\xc3\xa9";
  log.Write(1, text);
  log.SetMode(2);
  log.Write(1, text);
  log.CloseFile();
  const std::string shown = "a\\x1B[2J\\x07\\x0Db\\x7F\tc\\u009B1m\xc3\xa9\n";
  EXPECT_EQ(Console(), shown);
  EXPECT_EQ(log.TakeOutgoing(), shown);
  EXPECT_EQ(ReadFileBytes(file), text + "\n" + text + "\n");
  EXPECT_EQ(EscapeControls("plain text 日本語"), "plain text 日本語");
}

TEST_F(LogFixture, TheFileIsRotatedOnceItPassesTheLimit) {
  const std::filesystem::path file = dir.Path() / "log.txt";
  ASSERT_FALSE(log.OpenFile(file.string()));
  log.SetMaxSize(400);
  for (int i = 0; i < 60; ++i) log.Write(1, "line " + std::to_string(i) + std::string(10, '-'));
  log.CloseFile();
  const std::string current = ReadFileBytes(file);
  const std::string rotated = ReadFileBytes(file.string() + ".1");
  EXPECT_LE(current.size(), 400u);
  EXPECT_LE(rotated.size(), 400u);
  EXPECT_EQ(current.rfind("the log file passed 400 bytes (LOG_MAX_SIZE): the lines before this one "
                          "are in ",
                          0),
            0u);
  EXPECT_NE(current.find("line 59-"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".2"));
}

TEST_F(LogFixture, StandardOutputAndTheConsoleTextStopAtTheLimitWithOneLine) {
  log.SetMaxSize(100);
  for (int i = 0; i < 20; ++i) log.Write(1, "0123456789");
  std::string expected;
  for (int i = 0; i < 9; ++i) expected += "0123456789\n";
  expected +=
      "the log passed 100 bytes on standard output (LOG_MAX_SIZE): no further lines are "
      "shown here\n";
  EXPECT_EQ(Console(), expected);
  log.SetMode(2);
  for (int i = 0; i < 20; ++i) log.Write(1, "0123456789");
  const std::string frame = log.TakeOutgoing();
  EXPECT_EQ(frame.find("0123456789\n"), 0u);
  EXPECT_NE(frame.find("(LOG_MAX_SIZE): its further lines are not sent\n"), std::string::npos);
  // The next frame starts afresh.
  log.Write(1, "again");
  EXPECT_EQ(log.TakeOutgoing(), "again\n");
}

}  // namespace
}  // namespace sorbeth::test
