// The engine in a real SDL window on an X display (run under xvfb-run): a click sent by xdotool
// ends the scenario's click wait and the game closes by itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "support/TestSupport.h"

extern char** environ;

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "sorbeth engine window test";

std::string FindWindow() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    CommandResult found = RunCommand({"xdotool", "search", "--onlyvisible", "--name", kTitle});
    if (found.status == 0 && !found.output.empty()) {
      std::string id = found.output;
      while (!id.empty() && id.back() == '\n') id.pop_back();
      return id.substr(id.rfind('\n') + 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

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

// Runs the click_advance game in a real window, clicks into it with `click` and expects the game
// to pass its click wait and end by itself.
void ExpectClickAdvances(const std::function<void()>& click) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
  CTempDir dir;
  fs::copy(SourceDir() / "tests" / "window" / "games" / "click_advance", dir / "game",
           fs::copy_options::recursive);
  const std::string vars = (dir / "vars.json").string();
  // SDL's software path (a virtual X server's GL driver keeps memory the leak checker would
  // report); the leak checker is off for the game process, whose X and D-Bus libraries keep
  // buffers until exit.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  std::vector<std::string> args = {EngineExe(), (dir / "game").string(), "-dumpvars", vars};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

  const std::string window = FindWindow();
  if (window.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the game window did not appear";
  }
  // The window shows the click wait; the scenario has not ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(vars));
  // Without a window manager nothing gives the new window the focus; the player's click would.
  RunCommand({"xdotool", "windowfocus", "--sync", window});
  RunCommand({"xdotool", "mousemove", "--window", window, "100", "100"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  click();

  EXPECT_EQ(WaitForExit(pid, 20), 0);
  ASSERT_TRUE(fs::exists(vars));
  EXPECT_NE(ReadFileBytes(vars).find("\"after\": \"1\""), std::string::npos);
}

TEST(EngineWindow, ClickAdvancesTheScenario) {
  // A click as a player makes it: the button stays down for a few frames.
  ExpectClickAdvances([] {
    RunCommand({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    RunCommand({"xdotool", "mouseup", "1"});
  });
}

TEST(EngineWindow, ATapWithoutHoldAdvancesTheScenario) {
  // A touchpad's tap: press and release within a few milliseconds, between two frames.
  ExpectClickAdvances([] { RunCommand({"xdotool", "click", "1"}); });
}

}  // namespace
}  // namespace sorbeth::test
