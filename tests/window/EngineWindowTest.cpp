// The engine in a real SDL window on an X display (run under xvfb-run): a click sent by xdotool
// ends the scenario's click wait and the game closes by itself; the same game drawn by the OpenGL
// renderer and by the software renderer (the -renderer switch) shows and saves the same picture.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "XScreen.h"
#include "support/ImageSupport.h"
#include "support/TestSupport.h"

extern char** environ;

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

// Waits up to `seconds` for the process; -1 when it had to be killed.
int WaitForExit(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Starts the engine on `game` with `switches`; 0 when it cannot start.
pid_t StartEngine(const fs::path& game, const std::vector<std::string>& switches) {
  // SDL's software path for the software renderer's frames (a virtual X server's GL driver keeps
  // memory the leak checker would report); the leak checker is off for the game process, whose X,
  // GL and D-Bus libraries keep buffers until exit.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  std::vector<std::string> args = {EngineExe(), game.string()};
  args.insert(args.end(), switches.begin(), switches.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// Gives X window `window` the focus and puts the pointer over it, as a player's hand would.
void PointInto(const std::string& window) {
  // Without a window manager nothing gives the new window the focus; the player's click would.
  RunCommand({"xdotool", "windowfocus", "--sync", window});
  RunCommand({"xdotool", "mousemove", "--window", window, "100", "100"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// A click as a player makes it: the button down for a few frames, up.
void ClickInto(const std::string& window) {
  PointInto(window);
  RunCommand({"xdotool", "mousedown", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  RunCommand({"xdotool", "mouseup", "1"});
}

// A touchpad's tap: press and release within a few milliseconds, between two frames.
void TapInto(const std::string& window) {
  PointInto(window);
  RunCommand({"xdotool", "click", "1"});
}

// The game tests/window/games/<name> copied into `dir` and started with `switches` and
// -dumpvars into `vars`; the id of its window titled `title` in `window`. The game is killed and
// the test fails when the window does not appear.
void StartGameWindow(const CTempDir& dir, const char* name, const char* title,
                     std::vector<std::string> switches, const std::string& vars, pid_t& pid,
                     std::string& window) {
  fs::copy(SourceDir() / "tests" / "window" / "games" / name, dir / "game",
           fs::copy_options::recursive);
  switches.insert(switches.end(), {"-dumpvars", vars});
  pid = StartEngine(dir / "game", switches);
  ASSERT_NE(pid, 0);
  window = FindXWindow(title);
  if (window.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the game window did not appear";
  }
}

// Runs the click_advance game in a real window, clicks into it with `click` and expects the game
// to pass its click wait and end by itself.
void ExpectClickAdvances(void (*click)(const std::string& window)) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
  CTempDir dir;
  const std::string vars = (dir / "vars.json").string();
  pid_t pid = 0;
  std::string window;
  ASSERT_NO_FATAL_FAILURE(
      StartGameWindow(dir, "click_advance", "sorbeth engine window test", {}, vars, pid, window));
  // The window shows the click wait; the scenario has not ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(vars));
  click(window);

  EXPECT_EQ(WaitForExit(pid, 20), 0);
  ASSERT_TRUE(fs::exists(vars));
  EXPECT_NE(ReadFileBytes(vars).find("\"after\": \"1\""), std::string::npos);
}

// SDL falls back to its off-screen driver when no display server answers; the game must not then
// run unseen, waiting for clicks nobody can give (the time limit ends such a run).
TEST(EngineWindow, WithoutADisplayServerTheGameSaysSoAndStops) {
  CTempDir dir;
  const fs::path game = dir / "game";
  fs::copy(SourceDir() / "tests" / "window" / "games" / "renderer_switch", game,
           fs::copy_options::recursive);
  const CommandResult run = RunCommand({"env", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                        "DISPLAY=:" + std::to_string(9000 + getpid() % 900),
                                        "ASAN_OPTIONS=detect_leaks=0", EngineExe(), game.string()});
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("no display for the game window"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(game / "save" / "shot.png"));
}

TEST(EngineWindow, ClickAdvancesTheScenario) {
  ExpectClickAdvances(ClickInto);
}

TEST(EngineWindow, ATapWithoutHoldAdvancesTheScenario) {
  ExpectClickAdvances(TapInto);
}

// A pointer warped onto a layer by another program (xdotool mousemove, no button, no XTest
// motion) is where the engine looks for hover: SDL's global pointer position stays stale then,
// the window's own motion event does not.
TEST(EngineWindow, AWarpedPointerHoversTheLayerUnderIt) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
  CTempDir dir;
  const std::string vars = (dir / "vars.json").string();
  fs::copy(SourceDir() / "tests" / "window" / "games" / "hover_warp", dir / "game",
           fs::copy_options::recursive);
  WriteFileBytes(dir / "game" / "box.png",
                 EncodeImage(*MakeImage(40, 40, ISurface::PIXEL_X8R8G8B8,
                                        [](int, int) { return 0xFFFFFFFFu; })));
  const pid_t pid = StartEngine(dir / "game", {"-dumpvars", vars});
  ASSERT_NE(pid, 0);
  const std::string window = FindXWindow("sorbeth hover test");
  if (window.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the game window did not appear";
  }
  RunCommand({"xdotool", "windowfocus", "--sync", window});
  RunCommand({"xdotool", "mousemove", "--window", window, "20", "20"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  RunCommand({"xdotool", "mousemove", "--window", window, "270", "190"});

  EXPECT_EQ(WaitForExit(pid, 20), 0);
  const auto values = ReadFileBytes(vars);
  EXPECT_NE(values.find("\"hovered\": \"1\""), std::string::npos) << values;
  EXPECT_EQ(values.find("\"timedout\""), std::string::npos) << values;
}

// Keys typed by xdotool into the engine-drawn text field reach the field through SDL's text
// input; Enter after the field's first second ends the input and the game.
TEST(EngineWindow, TextTypedIntoTheFieldReachesTheVariable) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
  CTempDir dir;
  const std::string vars = (dir / "vars.json").string();
  pid_t pid = 0;
  std::string window;
  ASSERT_NO_FATAL_FAILURE(StartGameWindow(dir, "text_field", "sorbeth text field window test",
                                          {"-renderer", "software"}, vars, pid, window));
  PointInto(window);
  RunCommand({"xdotool", "type", "--delay", "60", "Hello World"});
  RunCommand({"xdotool", "key", "BackSpace"});
  // The field was made well over a second ago.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  RunCommand({"xdotool", "key", "Return"});
  EXPECT_EQ(WaitForExit(pid, 20), 0);
  ASSERT_TRUE(fs::exists(vars));
  const std::string json = ReadFileBytes(vars);
  EXPECT_NE(json.find("\"name\": \"Hello Worl\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"after\": \"1\""), std::string::npos) << json;
}

// Quarters of four colours, so that a picture shown upside down or with red and blue exchanged
// shows.
uint32_t Quarters(int x, int y) {
  static const uint32_t colours[4] = {0xFFC02010u, 0xFF10C020u, 0xFF2010C0u, 0xFFE0E0A0u};
  return colours[(x >= 80 ? 1 : 0) + (y >= 60 ? 2 : 0)];
}

uint32_t Sprite(int x, int y) {
  return static_cast<uint32_t>(x * 9 + y * 7) << 24 | static_cast<uint32_t>(x * 12) << 16 |
         static_cast<uint32_t>(255 - y * 10) << 8 | 0x40u;
}

TEST(EngineWindow, TheOpenGlAndSoftwareRenderersShowAndSaveTheSamePicture) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
  struct Run {
    const char* renderer;
    const char* logged;
    std::string shot;
  } runs[] = {{"gl", "hardware renderer: OpenGL", ""},
              {"software", "software renderer: the -renderer software switch", ""}};
  for (Run& run : runs) {
    SCOPED_TRACE(run.renderer);
    CTempDir dir;
    const fs::path game = dir / "game";
    fs::copy(SourceDir() / "tests" / "window" / "games" / "renderer_switch", game,
             fs::copy_options::recursive);
    WriteFileBytes(game / "bg.png",
                   EncodeImage(*MakeImage(160, 120, ISurface::PIXEL_X8R8G8B8, Quarters)));
    WriteFileBytes(game / "fg.png",
                   EncodeImage(*MakeImage(20, 16, ISurface::PIXEL_A8R8G8B8, Sprite)));
    const fs::path log = dir / "log.txt";
    const pid_t pid = StartEngine(game, {"-renderer", run.renderer, "-log", log.string()});
    ASSERT_NE(pid, 0);
    // The title comes with the scenario's first line, once the renderer has started.
    const std::string window = FindXWindow("sorbeth renderer test");
    const std::string windows = window.empty() ? DescribeXWindows() : std::string();
    const fs::path shot = game / "save" / "shot.png";
    for (int i = 0; i < 400 && !fs::exists(shot); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a few frames more on screen
    if (!window.empty()) {
      // Upright, with red where red belongs: the corners of the window show the quarters.
      EXPECT_EQ(XWindowPixel(window, 5, 5), "#C02010");
      EXPECT_EQ(XWindowPixel(window, 154, 5), "#10C020");
      EXPECT_EQ(XWindowPixel(window, 5, 114), "#2010C0");
      EXPECT_EQ(XWindowPixel(window, 154, 114), "#E0E0A0");
      ClickInto(window);
    }
    EXPECT_EQ(WaitForExit(pid, 20), 0);
    ASSERT_FALSE(window.empty()) << "the game window did not appear\n"
                                 << ReadFileBytes(log) << "\nthe windows of the display:\n"
                                 << windows;
    EXPECT_NE(ReadFileBytes(log).find(run.logged), std::string::npos) << ReadFileBytes(log);
    run.shot = ReadFileBytes(shot);
    EXPECT_FALSE(run.shot.empty());
  }
  // Both screenshots are the same PNG: the same pixels through the same encoder.
  EXPECT_EQ(runs[0].shot, runs[1].shot);
}

}  // namespace
}  // namespace sorbeth::test
