// A real SDL window that can hold an OpenGL context, as the render window of the OpenGL renderer
// in tests (run under xvfb-run, where Mesa's llvmpipe draws), and frame comparisons that allow
// small differences away from edges.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "graphics/PlatformRenderWindow.h"
#include "platform/sdl/SdlWindow.h"
#include "support/ImageSupport.h"

namespace sorbeth::test {

// A resizable GL-capable window titled "sorbeth OpenGL test".
class CGlTestWindow {
 public:
  CGlTestWindow(int width, int height) : platform_(CreateSdlWindow()), render_(*platform_) {
    platform_->SetGlCapable(true);
    created_ = !platform_->Create({0, 0, width, height, kWindowCaption | kWindowSizingFrame},
                                  "sorbeth OpenGL test");
  }
  bool Created() const { return created_; }
  // The window as the renderers see it.
  IRenderWindow& Render() { return render_; }

  // Resizes the client area and waits (at most five seconds) until the desktop has done it.
  bool Resize(int width, int height) {
    platform_->SetClientSize(width, height);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      WindowEvent event;
      while (platform_->PollEvent(event)) {
      }
      if (platform_->ClientSize() == PixelSize{width, height}) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  std::unique_ptr<IWindow> platform_;
  CPlatformRenderWindow render_;
  bool created_ = false;
};

// Skips a test without an X display.
#define SORBETH_REQUIRE_DISPLAY()                                                     \
  do {                                                                                \
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (xvfb-run)"; \
  } while (0)

// Compares all four bytes of two frames of the same size. Differences of more than `tolerance`
// levels are allowed only where `background` is given and the pixel lies on an edge of what was
// drawn:
// its 3x3 neighbourhood in `expected` holds both pixels equal to the background and pixels that
// differ from it. On a failure the frames are written as CompareImages does. "" when they match.
inline std::string CompareFrames(const ISurface& actual, const ISurface& expected,
                                 const std::string& name, int tolerance = 0,
                                 const ISurface* background = nullptr) {
  if (actual.GetWidth() != expected.GetWidth() || actual.GetHeight() != expected.GetHeight()) {
    return CompareImages(actual, expected, name);
  }
  const int width = expected.GetWidth(), height = expected.GetHeight();
  auto drawnAt = [&](int x, int y) {
    return std::memcmp(expected.GetLine(y) + x * 4, background->GetLine(y) + x * 4, 3) != 0;
  };
  auto onEdge = [&](int x, int y) {
    bool drawn = false, untouched = false;
    for (int j = std::max(0, y - 1); j <= std::min(height - 1, y + 1); ++j) {
      for (int i = std::max(0, x - 1); i <= std::min(width - 1, x + 1); ++i) {
        (drawnAt(i, j) ? drawn : untouched) = true;
      }
    }
    return drawn && untouched;
  };
  for (int y = 0; y < height; ++y) {
    const uint8_t* a = actual.GetLine(y);
    const uint8_t* e = expected.GetLine(y);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) {
        const int difference = std::abs(a[x * 4 + c] - e[x * 4 + c]);
        if (difference <= tolerance || (background && onEdge(x, y))) continue;
        const std::string detail = CompareImages(actual, expected, name);
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " byte " +
               std::to_string(c) + ": " + std::to_string(a[x * 4 + c]) + " instead of " +
               std::to_string(e[x * 4 + c]) + (detail.empty() ? "" : " (" + detail + ")");
      }
    }
  }
  return "";
}

}  // namespace sorbeth::test
