// The demo game in a real SDL window on an X display (run under xvfb-run): once the opening has
// played, the message window on the panel shows its text, which a screenshot of the window holds.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/ImageSupport.h"
#include "support/TestSupport.h"

extern char** environ;

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

std::string FindWindow(const std::string& title) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    CommandResult found = RunCommand({"xdotool", "search", "--onlyvisible", "--name", title});
    if (found.status == 0 && !found.output.empty()) {
      std::string id = found.output;
      while (!id.empty() && id.back() == '\n') id.pop_back();
      return id.substr(id.rfind('\n') + 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// Pixels of the text colour (white) inside the rectangle.
int WhitePixels(const CSurface& shot, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < std::min(y1, shot.GetHeight()); ++y) {
    const uint8_t* line = shot.GetLine(y);
    for (int x = x0; x < std::min(x1, shot.GetWidth()); ++x) {
      if (line[x * 4] > 240 && line[x * 4 + 1] > 240 && line[x * 4 + 2] > 240) ++count;
    }
  }
  return count;
}

TEST(DemoWindow, TheMessageWindowShowsTheWelcomeText) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
  CTempDir dir;
  fs::copy(SourceDir() / "games" / "demo", dir / "game", fs::copy_options::recursive);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  std::vector<std::string> args = {EngineExe(), (dir / "game").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  const std::string window = FindWindow("Sorbeth demo");
  std::unique_ptr<CSurface> shot;
  if (!window.empty()) {
    // The opening transition, the panel's fade and the characters' appearance take about 3 s.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const fs::path file = dir / "shot.png";
    RunCommand({"import", "-window", window, "PNG32:" + file.string()});
    shot = LoadImage(file);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_FALSE(window.empty()) << "the game window did not appear";
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(shot->GetWidth(), 800);
  ASSERT_EQ(shot->GetHeight(), 600);
  // The panel (100,440 to 700,560) is dark; the text on it is white. Above it, the scene holds
  // no text.
  EXPECT_GT(WhitePixels(*shot, 110, 445, 690, 555), 200);
  EXPECT_EQ(WhitePixels(*shot, 110, 0, 690, 100), 0) << "white above the panel";
}

}  // namespace
}  // namespace sorbeth::test
