/*
 * Tests of CHeadlessOptions, which reads switches given as name and value pairs. Parse returns
 * false on success, or true with one exact message in error. The accessors report each switch or
 * its default, and WindowSettings copies the frame limit, the dialog answer and the capture choice
 * into HeadlessWindowSettings. The input switch reads and parses a script file, and its errors
 * name the file and line.
 */
#include <gtest/gtest.h>

#include "platform/headless/HeadlessOptions.h"
#include "support/TestSupport.h"

namespace sorbeth {
namespace {

TEST(HeadlessOptions, ReadsEverySwitch) {
  test::CTempDir dir;
  // One "click" line turns into two events, the second one frame later (frame 11).
  test::WriteFileBytes(dir / "input.txt", "10 click 1 2\n");
  CHeadlessOptions options;
  std::string error;
  // The "0" entry holds the game folder. "headless" must be given an empty value.
  ASSERT_FALSE(options.Parse({{"0", "game"},
                              {"headless", ""},
                              {"frames", "120"},
                              {"size", "1280x720"},
                              {"input", (dir / "input.txt").string()},
                              {"capture", "out"},
                              {"capture-at", "10,20,30"},
                              {"capture-every", "50"},
                              {"dumpvars", "vars.json"},
                              {"log", "log.txt"},
                              {"loglevel", "2"},
                              {"dialog", "yes"}},
                             error))
      << error;
  EXPECT_TRUE(options.Headless());
  EXPECT_EQ(options.FrameLimit(), 120);
  ASSERT_TRUE(options.ClientSize().has_value());
  EXPECT_EQ(*options.ClientSize(), (PixelSize{1280, 720}));
  ASSERT_EQ(options.Input().size(), 2u);
  EXPECT_EQ(options.Input()[1].frame, 11);
  EXPECT_EQ(options.CaptureDir(), "out");
  EXPECT_EQ(options.DumpVarsPath(), "vars.json");
  EXPECT_EQ(options.LogPath(), "log.txt");
  EXPECT_EQ(options.LogLevel(), 2);
  EXPECT_TRUE(options.DialogYes());

  HeadlessWindowSettings settings = options.WindowSettings({});
  EXPECT_EQ(settings.frameLimit, 120);
  EXPECT_TRUE(settings.dialogYes);
  // capture-at and capture-every combine. From 0 to 100 that gives 10, 20 and 30 from the list
  // plus 50 and 100 as multiples of 50; frame 0 is not taken.
  std::vector<int> captured;
  for (int frame = 0; frame <= 100; ++frame)
    if (settings.ShouldCapture(frame)) captured.push_back(frame);
  EXPECT_EQ(captured, (std::vector<int>{10, 20, 30, 50, 100}));
}

TEST(HeadlessOptions, DefaultsWithoutSwitches) {
  CHeadlessOptions options;
  std::string error;
  ASSERT_FALSE(options.Parse({{"0", "game"}}, error));
  EXPECT_FALSE(options.Headless());
  EXPECT_EQ(options.FrameLimit(), 0);
  EXPECT_FALSE(options.ClientSize().has_value());
  EXPECT_TRUE(options.Input().empty());
  // Without a switch the log level is 3.
  EXPECT_EQ(options.LogLevel(), 3);
  EXPECT_FALSE(options.DialogYes());
  EXPECT_FALSE(options.WindowSettings({}).ShouldCapture(1));
}

TEST(HeadlessOptions, MalformedSwitchesAreClearErrors) {
  struct Case {
    CHeadlessOptions::Arguments arguments;
    const char* error;
  };
  // Each case holds one bad switch set and the exact message expected. capture and its frame
  // choice each require the other.
  const Case cases[] = {
      {{{"headless", "game"}}, "-headless takes no value (put the game folder first): \"game\""},
      {{{"frames", ""}}, "-frames needs a frame count of 1 or more"},
      {{{"frames", "0"}}, "-frames needs a frame count of 1 or more"},
      {{{"frames", "12x"}}, "-frames needs a frame count of 1 or more"},
      {{{"size", "1280"}}, "-size needs WIDTHxHEIGHT (1 to 16384 each), found \"1280\""},
      {{{"size", "0x720"}}, "-size needs WIDTHxHEIGHT (1 to 16384 each), found \"0x720\""},
      {{{"size", "20000x720"}}, "-size needs WIDTHxHEIGHT (1 to 16384 each), found \"20000x720\""},
      {{{"input", ""}}, "-input needs a file"},
      {{{"input", "/nonexistent/input.txt"}}, "-input: cannot read /nonexistent/input.txt"},
      {{{"capture", "out"}}, "-capture needs -capture-at or -capture-every"},
      {{{"capture-every", "5"}}, "-capture-at and -capture-every need -capture DIR"},
      {{{"capture", "out"}, {"capture-at", "1,,3"}},
       "-capture-at needs frame numbers (1 or more) separated by commas"},
      {{{"capture", "out"}, {"capture-at", "0"}},
       "-capture-at needs frame numbers (1 or more) separated by commas"},
      {{{"capture", "out"}, {"capture-every", "-1"}},
       "-capture-every needs a frame count of 1 or more"},
      {{{"loglevel", "high"}}, "-loglevel needs a level of 0 or more"},
      {{{"dialog", "maybe"}}, "-dialog needs yes or no"},
      {{{"dumpvars", ""}}, "-dumpvars needs a file"},
      {{{"log", ""}}, "-log needs a file"},
  };
  // A fresh CHeadlessOptions for each case keeps earlier cases from affecting it.
  for (const Case& c : cases) {
    CHeadlessOptions options;
    std::string error;
    EXPECT_TRUE(options.Parse(c.arguments, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(HeadlessOptions, InputErrorsNameTheFileAndLine) {
  test::CTempDir dir;
  const std::string path = (dir / "input.txt").string();
  test::WriteFileBytes(path, "1 move 0 0\n2 jump\n");
  CHeadlessOptions options;
  std::string error;
  // Parse returns true because the input file fails to parse.
  EXPECT_TRUE(options.Parse({{"headless", ""}, {"input", path}}, error));
  EXPECT_EQ(error, "-input: " + path + ": line 2: unknown event \"jump\"");
}

}  // namespace
}  // namespace sorbeth
