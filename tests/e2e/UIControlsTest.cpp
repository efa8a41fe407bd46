// Sliders and text input in whole games run headless: scripted drags move a slider's knob and set
// its variable; text and composition events type into the text field and the input-method entry,
// Enter ends the input, and the text reaches the variable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "E2eSupport.h"
#include "support/ImageSupport.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

// The part x, y, width, height of a frame.
std::unique_ptr<CSurface> Crop(const CSurface& frame, int x, int y, int width, int height) {
  return MakeImage(width, height, ISurface::PIXEL_X8R8G8B8, [&](int cx, int cy) {
    const uint8_t* p = frame.GetLine(y + cy) + (x + cx) * 4;
    return 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  });
}

int LitPixelsOf(const CSurface& frame) {
  int lit = 0;
  for (int y = 0; y < frame.GetHeight(); ++y) {
    const uint8_t* line = frame.GetLine(y);
    for (int x = 0; x < frame.GetWidth(); ++x)
      lit += (line[x * 4] | line[x * 4 + 1] | line[x * 4 + 2]) != 0;
  }
  return lit;
}

constexpr const char* kControlsUtf8Ini =
    "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=UTF-8\nSAVEPATH=save\nDEBUG_MODE=1\n"
    "DEBUG_LEVEL=3\n";
constexpr const char* kControlsSjisIni =
    "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nSAVEPATH=save\nDEBUG_MODE=1\nDEBUG_LEVEL=3\n";

// A run of `game` for `frames` frames with the frames `at` captured.
struct ControlsRun {
  GameRun run;
  std::map<int, std::unique_ptr<CSurface>> frames;
  bool Complete() const {
    for (const auto& frame : frames)
      if (!frame.second) return false;
    return true;
  }
};

ControlsRun RunControlsCapturing(CE2eGame& game, int frames, const std::vector<int>& at,
                                 const std::string& input = "# none\n") {
  const fs::path folder = game.Folder() / "frames";
  fs::create_directories(folder);
  std::string list;
  for (int frame : at) list += (list.empty() ? "" : ",") + std::to_string(frame);
  ControlsRun result;
  result.run = game.Run(
      {"-frames", std::to_string(frames), "-capture", folder.string(), "-capture-at", list}, input);
  for (int frame : at) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06d.png", frame);
    result.frames[frame] = LoadImage(folder / name);
  }
  return result;
}

// A background of 120 x 10 and a knob of 20 x 10: the knob travels 100 pixels.
std::map<std::string, std::string> SliderGame(const std::string& script) {
  return {{"system.ini", kControlsUtf8Ini},
          {"main.iet", script},
          {"bg.png", EncodeImage(*MakeImage(120, 10, ISurface::PIXEL_X8R8G8B8,
                                            [](int, int) { return 0xFF0000FFu; }))},
          {"knob.png", EncodeImage(*MakeImage(20, 10, ISurface::PIXEL_X8R8G8B8,
                                              [](int, int) { return 0xFFFF0000u; }))}};
}

constexpr const char* kSlider =
    "[var name=vol data=15]"
    "[slider id=s x=50 y=100 width=120 background_path=bg.png controller_path=knob.png "
    "var_min=10 var_max=20 var_name=vol][stop]\n";

// The left edge of the red knob on row 105 of a captured frame, or -1.
int KnobLeft(const CSurface& frame) {
  const uint8_t* line = frame.GetLine(105);
  for (int x = 0; x < frame.GetWidth(); ++x) {
    if (line[x * 4 + 2] == 0xFF && line[x * 4] == 0) return x;
  }
  return -1;
}

TEST(Slider, StartsAtItsValueAndDragsToBothEnds) {
  CE2eGame game(SliderGame(kSlider));
  // Pressed on the knob's middle, dragged past the far end, then back past the start.
  ControlsRun captured = RunControlsCapturing(
      game, 30, {3, 9, 15},
      "5 down left 110 105\n6 move 200 105\n7 move 300 105\n8 up left 300 105\n"
      "11 down left 160 105\n12 move 0 105\n13 up left 0 105\n");
  const GameRun& run = captured.run;
  EXPECT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(captured.Complete());
  const CSurface &start = *captured.frames[3], &far = *captured.frames[9],
                 &back = *captured.frames[15];
  // var_now 15 of 10..20 puts the knob 50 pixels in.
  EXPECT_EQ(KnobLeft(start), 100);
  EXPECT_EQ(KnobLeft(far), 150);
  EXPECT_EQ(KnobLeft(back), 50);
  EXPECT_EQ(run.Var("vol"), "10");

  GameRun farOnly =
      game.Run({"-frames", "12"}, "5 down left 110 105\n7 move 300 105\n8 up left 300 105\n");
  EXPECT_EQ(farOnly.Var("vol"), "20");
  // A press beside the background does not drag.
  GameRun outside =
      game.Run({"-frames", "12"}, "5 down left 110 130\n7 move 300 105\n8 up left 300 105\n");
  EXPECT_EQ(outside.Var("vol"), "15");
}

TEST(Slider, BadParametersAreRefusedAndUidelRemoves) {
  const struct {
    const char* tag;
    bool refused;
  } cases[] = {
      {"[slider id=s x=50 y=100 background_path=bg.png controller_path=knob.png var_min=10 "
       "var_max=20 var_name=vol]",
       true},  // neither width nor height
      {"[slider id=s x=50 y=100 width=1 background_path=bg.png controller_path=knob.png "
       "var_min=10 var_max=10 var_name=vol]",
       true},  // nothing to slide over
      {"[slider id=s x=50 y=100 width=1 background_path=bg.png controller_path=bg.png "
       "var_min=10 var_max=20 var_name=vol]",
       true},  // the knob as long as the background
      {"[slider id=s x=50 y=100 width=1 background_path=none.png controller_path=knob.png "
       "var_min=10 var_max=20 var_name=vol]",
       true},
      {"[slider id=s x=50 y=100 width=1 background_path=bg.png controller_path=knob.png "
       "var_min=10 var_max=20 var_name=vol]",
       false},
  };
  for (const auto& c : cases) {
    CE2eGame game(SliderGame(std::string("[var name=vol data=15]") + c.tag + "[stop]\n"));
    const fs::path log = game.Folder() / "log.txt";
    GameRun run = game.Run({"-frames", "12", "-log", log.string()},
                           "5 down left 60 105\n7 move 300 105\n8 up left 300 105\n");
    const std::string text = ReadFileBytes(log);
    EXPECT_EQ(text.find("パラメータが不足しているか、間違っています。") != std::string::npos,
              c.refused)
        << c.tag << "\n"
        << text;
    EXPECT_EQ(run.Var("vol"), c.refused ? "15" : "20") << c.tag;
  }
  CE2eGame removed(SliderGame(
      "[var name=vol data=15][slider id=s x=50 y=100 width=120 background_path=bg.png "
      "controller_path=knob.png var_min=10 var_max=20 var_name=vol][uidel id=s][uidel id=s]"
      "[stop]\n"));
  EXPECT_EQ(removed.Run({"-frames", "12"}, "5 down left 110 105\n7 move 300 105\n").Var("vol"),
            "15");
}

constexpr const char* kField =
    "[ime type=field left=10 top=10 width=200 height=20 default=abc varname=name]"
    "[var name=done data=1][stop]\n";

TEST(TextField, TypedTextReachesTheVariableWhenEnterEndsTheInput) {
  CE2eGame game({{"system.ini", kControlsUtf8Ini}, {"main.iet", kField}});
  // Frame 10 is within the field's first second: that Enter does not finish.
  GameRun early = game.Run({"-frames", "40"}, "5 text xyz\n10 key 13\n");
  EXPECT_EQ(early.Var("done"), "<absent>");
  // The change handler runs before each character: Enter's own call brings the whole text.
  EXPECT_EQ(early.Var("name"), "abcxyz");
  GameRun typed = game.Run({"-frames", "100"}, "5 text xyz\n10 key 13\n80 key 13\n");
  EXPECT_EQ(typed.Var("done"), "1");
  EXPECT_EQ(typed.Var("name"), "abcxyz");
}

TEST(TextField, EditingKeysMoveTheCaretAndDelete) {
  CE2eGame game({{"system.ini", kControlsUtf8Ini},
                 {"main.iet",
                  "[ime type=field left=10 top=10 width=200 height=20 varname=name]"
                  "[var name=done data=1][stop]\n"}});
  GameRun run = game.Run({"-frames", "100"},
                         "5 text hello\n6 key 36\n7 text X\n8 key 35\n9 key 8\n10 key 37\n"
                         "11 key 46\n80 key 13\n");
  EXPECT_EQ(run.Var("done"), "1");
  EXPECT_EQ(run.Var("name"), "Xhel");
}

TEST(TextField, JapaneseTextInAShiftJisGame) {
  CE2eGame game({{"system.ini", kControlsSjisIni}, {"main.iet", kField}});
  GameRun run = game.Run({"-frames", "100"}, "5 text こんにちは\n80 key 13\n");
  EXPECT_EQ(run.Var("done"), "1");
  EXPECT_EQ(run.Var("name"), "abcこんにちは");
}

TEST(TextField, ResizingTheWindowKeepsTheTextAndThePicture) {
  CE2eGame game({{"system.ini", kControlsUtf8Ini}, {"main.iet", kField}});
  ControlsRun captured =
      RunControlsCapturing(game, 100, {8, 20}, "5 text de\n10 resize 640 480\n80 key 13\n");
  EXPECT_EQ(captured.run.Var("name"), "abcde");
  EXPECT_EQ(captured.run.Var("done"), "1");
  ASSERT_TRUE(captured.Complete());
  const CSurface &before = *captured.frames[8], &after = *captured.frames[20];
  // The back buffer keeps its size: the field stands where it stood, with the same text (the
  // caret may blink in between, so only the text's columns are compared).
  EXPECT_EQ(CompareImages(*Crop(after, 10, 10, 60, 20), *Crop(before, 10, 10, 60, 20), "field"),
            "");
}

TEST(TextField, TheFieldIsDrawnWithItsText) {
  CE2eGame game({{"system.ini", kControlsUtf8Ini}, {"main.iet", kField}});
  ControlsRun captured = RunControlsCapturing(game, 3, {3});
  ASSERT_TRUE(captured.Complete());
  const CSurface* frame = captured.frames[3].get();
  int white = 0, dark = 0;
  for (int y = 10; y < 30; ++y) {
    const uint8_t* line = frame->GetLine(y);
    for (int x = 10; x < 210; ++x) {
      if (line[x * 4] == 0xFF && line[x * 4 + 1] == 0xFF && line[x * 4 + 2] == 0xFF) ++white;
      if (line[x * 4] < 0x80) ++dark;
    }
  }
  EXPECT_GT(white, 200 * 20 / 2);  // a white box
  EXPECT_GT(dark, 20);             // with "abc" and the caret in black
  // Outside the field the screen stays black.
  EXPECT_EQ(frame->GetLine(40)[100 * 4], 0);
}

// The input-method entry writes into the current message layer (white text on black).
TEST(ImeEntry, CompositionIsUnderlinedUntilItIsCommitted) {
  CE2eGame game(std::map<std::string, std::string>{
      {"system.ini", kControlsUtf8Ini},
      {"main.iet", "[ime varname=name default=あ][var name=done data=1][stop]\n"}});
  ControlsRun captured =
      RunControlsCapturing(game, 100, {3, 12, 17}, "10 compose かな\n15 text かな\n80 key 13\n");
  EXPECT_EQ(captured.run.Var("done"), "1");
  EXPECT_EQ(captured.run.Var("name"), "あかな");
  ASSERT_TRUE(captured.Complete());
  const CSurface *empty = captured.frames[3].get(), *composing = captured.frames[12].get(),
                 *committed = captured.frames[17].get();
  // Composed and committed show the same characters; only the underline under the composition
  // differs: a single horizontal run of pixels, right of "あ".
  int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1, differing = 0;
  for (int y = 0; y < composing->GetHeight(); ++y) {
    for (int x = 0; x < composing->GetWidth(); ++x) {
      if (std::memcmp(composing->GetLine(y) + x * 4, committed->GetLine(y) + x * 4, 3) == 0)
        continue;
      ++differing;
      top = std::min(top, y), bottom = std::max(bottom, y);
      left = std::min(left, x), right = std::max(right, x);
    }
  }
  ASSERT_GT(differing, 0);
  EXPECT_LE(bottom - top, 2) << "rows " << top << ".." << bottom;
  EXPECT_GE(right - left, 30);  // two characters of the 24-pixel default face
  EXPECT_GT(left, 10);          // after the confirmed "あ"
  // Before the composition only "あ" and "_" are there.
  EXPECT_LT(LitPixelsOf(*empty), LitPixelsOf(*committed));
}

TEST(ImeEntry, BackspaceDropsTheLastCharacter) {
  CE2eGame game(std::map<std::string, std::string>{
      {"system.ini", kControlsSjisIni},
      {"main.iet", "[ime varname=name][var name=done data=1][stop]\n"}});
  GameRun run = game.Run({"-frames", "100"}, "5 text 日本語\n6 key 8\n7 text x\n80 key 13\n");
  EXPECT_EQ(run.Var("done"), "1");
  EXPECT_EQ(run.Var("name"), "日本x");
}

}  // namespace
}  // namespace sorbeth::test
