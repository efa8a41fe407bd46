// The X display as the window tests look at it from outside: windows found by title, and client
// pixels read back from the screen (xdotool and ImageMagick's import).
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "support/TestSupport.h"

namespace sorbeth::test {

// The X window id of the newest visible window titled `title`; "" when none appears within
// `attempts` tries (a minute or more: a sanitizer build on a busy machine starts slowly). Polled,
// because a search that meets a window being destroyed fails, and "xdotool search --sync" can then
// wait forever. `between` runs between tries (for example to take the window's events); without it
// the test sleeps 100 ms.
inline std::string FindXWindow(const std::string& title, const std::function<void()>& between = {},
                               int attempts = 600) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    CommandResult found = RunCommand({"xdotool", "search", "--onlyvisible", "--name", title});
    if (found.status == 0 && !found.output.empty()) {
      std::string id = found.output;
      while (!id.empty() && id.back() == '\n') id.pop_back();
      return id.substr(id.rfind('\n') + 1);  // the newest window
    }
    if (between) {
      between();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return {};
}

// Every window of the X display with its title, size and map state: what a test shows when the
// window it looks for does not appear.
inline std::string DescribeXWindows() {
  std::string out = RunCommand({"xwininfo", "-root", "-tree"}).output;
  CommandResult ids = RunCommand({"xdotool", "search", "--name", "."});
  for (size_t start = 0; start < ids.output.size();) {
    size_t end = ids.output.find('\n', start);
    if (end == std::string::npos) end = ids.output.size();
    const std::string id = ids.output.substr(start, end - start);
    start = end + 1;
    if (id.empty()) continue;
    CommandResult info = RunCommand({"xwininfo", "-id", id});
    const size_t state = info.output.find("Map State:");
    out += "window " + id + ": " +
           (state == std::string::npos
                ? info.output
                : info.output.substr(state, info.output.find('\n', state) - state)) +
           "\n";
  }
  return out;
}

// The colour of the client pixel (x, y) of X window `id` as "#RRGGBB", read back from the X
// server's screen; the command's output when it cannot be read.
inline std::string XWindowPixel(const std::string& id, int x, int y) {
  CommandResult geometry = RunCommand({"xdotool", "getwindowgeometry", "--shell", id});
  auto field = [&](const char* name) {
    size_t at = geometry.output.find(name);
    return at == std::string::npos ? 0 : std::atoi(geometry.output.c_str() + at + 2);
  };
  x += field("X=");
  y += field("Y=");
  CommandResult result =
      RunCommand({"import", "-window", "root", "-depth", "8", "-crop",
                  "1x1+" + std::to_string(x) + "+" + std::to_string(y), "txt:-"});
  size_t hash = result.output.find(" #");
  return hash == std::string::npos ? result.output : result.output.substr(hash + 1, 7);
}

}  // namespace sorbeth::test
