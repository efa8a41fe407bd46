// The real SDL window on an X display (run under xvfb-run): it shows a frame letterboxed, and
// clicks and keys sent by xdotool arrive in its events and key-state table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Input.h"
#include "platform/sdl/SdlWindow.h"
#include "support/TestSupport.h"

namespace sorbeth {
namespace {

constexpr const char* kTitle = "sorbeth window test";

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
    // SDL's own software path: the GL driver of a virtual X server keeps memory after it is
    // unloaded, which the leak checker would blame on this test. Our calls into SDL are the same.
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    window_ = CreateSdlWindow();
    ASSERT_FALSE(window_->Create({0, 0, 320, 240, kWindowCaption | kWindowSystemMenu}, kTitle));
    Pump(std::chrono::milliseconds(200));
    windowId_ = FindWindowId();
    ASSERT_FALSE(windowId_.empty()) << "the window did not appear on the display";
  }

  // The X window of the test, by its title. Polled, because a search that meets a window being
  // destroyed (the previous test's) fails, and "xdotool search --sync" can then wait forever.
  std::string FindWindowId() {
    for (int attempt = 0; attempt < 50; ++attempt) {
      auto found = test::RunCommand({"xdotool", "search", "--onlyvisible", "--name", kTitle});
      if (found.status == 0 && !found.output.empty()) {
        std::string id = found.output;
        while (!id.empty() && id.back() == '\n') id.pop_back();
        return id.substr(id.rfind('\n') + 1);  // the newest window
      }
      Pump(std::chrono::milliseconds(100));
    }
    return {};
  }

  // Takes events for a while, keeping them.
  void Pump(std::chrono::milliseconds duration) {
    auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
      WindowEvent e;
      while (window_->PollEvent(e)) events_.push_back(e);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Takes events until `done` holds (at most five seconds).
  bool PumpUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      WindowEvent e;
      while (window_->PollEvent(e)) events_.push_back(e);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    auto result = test::RunCommand(arguments);
    ASSERT_EQ(result.status, 0) << result.output;
  }

  // The colour of one client pixel as "#RRGGBB", read back from the X server's screen.
  std::string PixelAt(int x, int y) {
    auto geometry = test::RunCommand({"xdotool", "getwindowgeometry", "--shell", windowId_});
    EXPECT_EQ(geometry.status, 0) << geometry.output;
    auto field = [&](const char* name) {
      size_t at = geometry.output.find(name);
      return at == std::string::npos ? 0 : std::atoi(geometry.output.c_str() + at + 2);
    };
    x += field("X=");
    y += field("Y=");
    auto result = test::RunCommand({"import", "-window", "root", "-depth", "8", "-crop",
                                    "1x1+" + std::to_string(x) + "+" + std::to_string(y), "txt:-"});
    EXPECT_EQ(result.status, 0) << result.output;
    size_t hash = result.output.find(" #");
    return hash == std::string::npos ? result.output : result.output.substr(hash + 1, 7);
  }

  bool Saw(WindowEventType type, int key) const {
    for (const WindowEvent& e : events_)
      if (e.type == type && e.key == key) return true;
    return false;
  }

  std::unique_ptr<IWindow> window_;
  std::string windowId_;
  std::vector<WindowEvent> events_;
};

TEST_F(RealWindowTest, PresentsAFrameScaledToFitWithBlackBars) {
  EXPECT_EQ(window_->ClientSize(), (PixelSize{320, 240}));
  // A 2x1 frame, B,G,R,A: the left pixel and the right pixel of the same colour.
  const uint8_t frame[8] = {0x20, 0x40, 0xC0, 0x00, 0x20, 0x40, 0xC0, 0xFF};
  window_->Present({frame, 2, 1, 8});
  Pump(std::chrono::milliseconds(200));
  // 2:1 in 320x240: 320x160 at y 40, black above and below. The fourth byte does not show.
  EXPECT_EQ(PixelAt(160, 120), "#C04020");
  EXPECT_EQ(PixelAt(10, 45), "#C04020");
  EXPECT_EQ(PixelAt(160, 20), "#000000");
  EXPECT_EQ(PixelAt(160, 230), "#000000");
}

TEST_F(RealWindowTest, AClickArrivesInTheKeyStateTable) {
  Xdotool({"mousemove", "--window", windowId_, "100", "60"});
  Xdotool({"mousedown", "1"});
  ASSERT_TRUE(PumpUntil([&] { return window_->IsKeyDown(1); }));
  EXPECT_TRUE(Saw(WindowEventType::kMouseButtonDown, 1));
  EXPECT_EQ(window_->CursorPosition(), (PixelPoint{100, 60}));

  Xdotool({"mouseup", "1"});
  ASSERT_TRUE(PumpUntil([&] { return !window_->IsKeyDown(1); }));
  EXPECT_TRUE(Saw(WindowEventType::kMouseButtonUp, 1));

  Xdotool({"click", "--window", windowId_, "5"});  // the wheel turned towards the player
  ASSERT_TRUE(PumpUntil([&] {
    for (const WindowEvent& e : events_)
      if (e.type == WindowEventType::kMouseWheel && e.wheel == -120) return true;
    return false;
  }));
}

TEST_F(RealWindowTest, KeysArriveWhenTheWindowHasTheFocusAndTheSamplerSeesThem) {
  Xdotool({"windowfocus", "--sync", windowId_});
  ASSERT_TRUE(PumpUntil([&] { return window_->IsForeground(); }));
  Xdotool({"keydown", "shift"});
  Xdotool({"keydown", "a"});
  ASSERT_TRUE(PumpUntil([&] { return window_->IsKeyDown(65); }));
  EXPECT_TRUE(window_->IsKeyDown(16));
  EXPECT_TRUE(window_->IsKeyDown(160));

  CInput input;
  input.SetSource(window_.get());
  input.Sample(1000);
  EXPECT_TRUE(input.IsTriggered(65));
  EXPECT_TRUE(input.IsDown(16));

  Xdotool({"keyup", "a"});
  Xdotool({"keyup", "shift"});
  ASSERT_TRUE(PumpUntil([&] { return !window_->IsKeyDown(65) && !window_->IsKeyDown(16); }));
  input.Sample(1017);
  EXPECT_TRUE(input.IsReleased(65));

  // Return also types its character.
  Xdotool({"key", "Return"});
  ASSERT_TRUE(PumpUntil([&] { return Saw(WindowEventType::kChar, 13); }));
  EXPECT_TRUE(Saw(WindowEventType::kKeyDown, 13));
}

}  // namespace
}  // namespace sorbeth
