/*
 * Drives a CMainWindow on the headless platform window and a virtual clock, with a fake engine
 * that the window builds through a factory. The engine reports into a log the fixture keeps. Each
 * test fills EngineSetup and an input script, calls Make, then Create (false on success), then
 * Run, whose frames call the engine's RunFrame. The assertions read the headless window's
 * placement, reports and presented frame, and the engine log. Make may run several times in one
 * test, replacing the window, so the loops reset log_ between cases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/MainWindow.h"
#include "app/MainWindowBackend.h"
#include "base/DynamicVariables.h"
#include "platform/headless/HeadlessWindow.h"
#include "support/TestSupport.h"

namespace sorbeth {
namespace {

// What the fake engine saw, kept by the test because the main window owns the engine.
struct EngineLog {
  // One virtual time per RunFrame call; its size is also the frame number the fake engine uses.
  std::vector<uint32_t> frameTimes;
  // Counts only RunFrame calls whose draw flag was set.
  int draws = 0;
  // A scenario ending through IsExit leaves this at zero; a close request or the frame limit makes
  // it one.
  int quits = 0;
  int relayouts = 0;
  bool booted = false;
};

struct EngineSetup {
  bool software = false;
  // Returned from Boot, where true means the boot failed, so Create fails as well.
  bool bootFails = false;
  // Returned by IsSkipping; while set, the window runs frames back to back instead of pacing them.
  bool skipping = false;
  int exitAtFrame = 0;  // 0: never
  // Called in each frame update with the frame number (1 for the first).
  std::function<void(int frame, CInput& input)> onFrame;
};

// Engine double holding references to the window, the setup and the log; the fixture owns all
// three and destroys the window, and with it this engine, first.
class CFakeEngine : public IGameEngine {
 public:
  CFakeEngine(CMainWindow& window, const EngineSetup& setup, EngineLog& log)
      : window_(window), setup_(setup), log_(log) {}

  bool IsSoftwareRenderer() const override { return setup_.software; }
  bool Boot() override {
    log_.booted = true;
    return setup_.bootFails;
  }
  // Samples the input as the engine's input module does, then the frame's work.
  void RunFrame(uint32_t now, bool draw) override {
    window_.Input().Sample(now);
    log_.frameTimes.push_back(now);
    // The frame number comes from the count of recorded times, so it starts at 1 and also counts
    // frames that do not draw.
    int frame = static_cast<int>(log_.frameTimes.size());
    if (setup_.onFrame) setup_.onFrame(frame, window_.Input());
    // The exit flag is raised inside frame exitAtFrame, so that frame still completes; 0 never
    // matches because numbering starts at 1.
    if (frame == setup_.exitAtFrame) exit_ = true;
    if (!draw) return;
    ++log_.draws;
    // Every byte becomes the frame number truncated to 8 bits, so a presented or captured buffer
    // shows which frame drew it.
    std::fill(pixels_.begin(), pixels_.end(), static_cast<uint8_t>(log_.frameTimes.size()));
  }
  // 4x2 pixels at a 16-byte pitch span exactly the 32 bytes of pixels_.
  FrameView Frame() const override { return {pixels_.data(), 4, 2, 16}; }
  bool IsExit() const override { return exit_; }
  bool IsSkipping() const override { return setup_.skipping; }
  void Quit() override { ++log_.quits; }
  void Relayout() override { ++log_.relayouts; }

 private:
  CMainWindow& window_;
  const EngineSetup& setup_;
  EngineLog& log_;
  bool exit_ = false;
  std::array<uint8_t, 32> pixels_{};
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() { InstallClock(clock_); }
  // The window and its engine go first because they use the input, the dynamic variables and the
  // clock that are shut down after them.
  ~MainWindowTest() override {
    window_.reset();
    CInput::Shutdown();
    CDynamicVariables::Shutdown();
    ReleaseClock();
  }

  // A main window on the headless backend; `script` is the input script.
  void Make(const std::string& script = "", HeadlessWindowSettings settings = {}) {
    std::string error;
    // ParseInputScript returns false on success and fills settings.input; on failure its error
    // text is printed.
    EXPECT_FALSE(ParseInputScript(script, settings.input, error)) << error;
    // Every line the headless window reports, such as an answered message box, is kept for the
    // tests.
    settings.report = [this](const std::string& line) { reports_.push_back(line); };
    auto platform = std::make_unique<CHeadlessWindow>(clock_, std::move(settings));
    // The raw pointer is taken before ownership moves into the window and stays valid while
    // window_ holds it.
    headless_ = platform.get();
    // The factory receives the window under construction, so the fake engine can reach its input.
    window_ = std::make_unique<CMainWindow>(std::move(platform), [this](CMainWindow& window) {
      return std::make_unique<CFakeEngine>(window, setup_, log_);
    });
  }

  bool Create(int width = 800, int height = 600, unsigned style = kWindowOverlapped) {
    return window_->Create(CWindow::kCentered, CWindow::kCentered, width, height, "", style);
  }

  std::shared_ptr<CVirtualClock> clock_ = std::make_shared<CVirtualClock>();
  EngineSetup setup_;
  EngineLog log_;
  std::vector<std::string> reports_;
  CHeadlessWindow* headless_ = nullptr;
  std::unique_ptr<CMainWindow> window_;
};

TEST_F(MainWindowTest, OpensCentredWithTheRequestedClientSize) {
  Make();
  headless_->SetDesktopSize({1920, 1080});
  headless_->SetFrameSize({10, 40});
  ASSERT_FALSE(Create());
  // The 10x40 frame makes the outer window 810x640, centred on the 1920x1080 desktop at (555,
  // 220).
  EXPECT_EQ(headless_->Placement().x, (1920 - 810) / 2);
  EXPECT_EQ(headless_->Placement().y, (1080 - 640) / 2);
  EXPECT_EQ(headless_->ClientSize(), (PixelSize{800, 600}));
  EXPECT_EQ(headless_->Placement().style, kWindowOverlapped);
  EXPECT_TRUE(log_.booted);
  EXPECT_EQ(window_->Input().Source(), headless_);
}

TEST_F(MainWindowTest, ADesktopTooSmallGetsTheLargestWindowOfTheSameAspect) {
  struct Case {
    int width, height;
    WindowPlacement expected;
  };
  // Desktop 1024x700 with a frame of 10x40: 1014x660 are available for the client.
  const Case cases[] = {
      {1280, 720, {0, 65, 1014, 570, kWindowOverlapped}},  // wider than the room: full width
      {800, 800, {182, 0, 660, 660, kWindowOverlapped}},   // taller: full height
  };
  // For 1280x720 the full width 1014 gives 1014 * 720 / 1280 = 570 rows after truncation; for
  // 800x800 the full height 660 gives a 660 square.
  for (const Case& c : cases) {
    Make();
    headless_->SetDesktopSize({1024, 700});
    headless_->SetFrameSize({10, 40});
    ASSERT_FALSE(Create(c.width, c.height)) << c.width;
    const WindowPlacement& p = headless_->Placement();
    EXPECT_EQ(p.x, c.expected.x) << c.width;
    EXPECT_EQ(p.y, c.expected.y) << c.width;
    EXPECT_EQ(p.clientWidth, c.expected.clientWidth) << c.width;
    EXPECT_EQ(p.clientHeight, c.expected.clientHeight) << c.width;
  }
}

TEST_F(MainWindowTest, TheSoftwareRendererRefusesAReducedWindow) {
  setup_.software = true;
  Make();
  headless_->SetDesktopSize({1024, 700});
  // With the software renderer the reduced size is refused: Create fails before Boot, and the only
  // report is the message box answered with OK.
  EXPECT_TRUE(Create(1280, 720));
  EXPECT_FALSE(log_.booted);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0],
            std::string("message box [] ") + CMainWindow::kDesktopTooSmallText + " -> OK");
}

TEST_F(MainWindowTest, TheSoftwareRendererTakesTheSizingFrameAndMaximiseBoxAway) {
  setup_.software = true;
  Make();
  ASSERT_FALSE(Create(800, 600, kWindowOverlapped));
  // Only the caption, the system menu and the minimise box remain, while the client keeps the
  // requested size.
  EXPECT_EQ(headless_->Placement().style, kWindowCaption | kWindowSystemMenu | kWindowMinimizeBox);
  EXPECT_EQ(headless_->ClientSize(), (PixelSize{800, 600}));
}

TEST_F(MainWindowTest, ABootFailureFailsTheCreation) {
  setup_.bootFails = true;
  Make();
  // Boot returns true here, and Create passes that on as its own failure.
  EXPECT_TRUE(Create());
  EXPECT_TRUE(log_.booted);
}

TEST_F(MainWindowTest, TheScenarioEndingClosesWithoutTheQuitStep) {
  setup_.exitAtFrame = 5;
  Make();
  ASSERT_FALSE(Create());
  // The engine's exit flag ends Run after frame 5 with status 0, and Quit is never called.
  EXPECT_EQ(window_->Run(), 0);
  EXPECT_EQ(log_.frameTimes.size(), 5u);
  EXPECT_EQ(log_.quits, 0);
}

TEST_F(MainWindowTest, ClosingRunsTheQuitStepOnce) {
  struct Case {
    const char* script;
    int frameLimit;
    size_t frames;
  };
  // Each script line is a frame number, an event and its arguments. A quit at frame 3 closes
  // before that frame runs, leaving two frames, and a repeated quit adds no second Quit call.
  const Case cases[] = {
      {"3 quit\n", 0, 2},          // the close request comes before frame 3
      {"3 quit\n3 quit\n", 0, 2},  // a second request is the same close
      {"", 10, 10},                // the frame limit closes after frame 10
  };
  for (const Case& c : cases) {
    // Reset because each case's new window shares setup_ and log_ with the previous one.
    log_ = {};
    HeadlessWindowSettings settings;
    settings.frameLimit = c.frameLimit;
    Make(c.script, settings);
    ASSERT_FALSE(Create());
    EXPECT_EQ(window_->Run(), 0) << c.script;
    EXPECT_EQ(log_.frameTimes.size(), c.frames) << c.script;
    EXPECT_EQ(log_.quits, 1) << c.script;
  }
}

TEST_F(MainWindowTest, HeadlessFramesRunAtSixtyPerVirtualSecond) {
  HeadlessWindowSettings settings;
  settings.frameLimit = 121;
  Make("", settings);
  ASSERT_FALSE(Create());
  window_->Run();
  ASSERT_EQ(log_.frameTimes.size(), 121u);
  // The virtual clock starts at 1000, and the first frame waits one period of 17066/1024 ms,
  // truncated to 16.
  EXPECT_EQ(log_.frameTimes[0], 1016u);  // the first frame waits one period
  // 120 periods of 17066/1024 ms make exactly 2000 ms, but frame starts are whole milliseconds, so
  // 1999 is accepted too.
  const uint32_t twoSeconds = log_.frameTimes[120] - log_.frameTimes[0];  // 120 x 17.066 ms
  EXPECT_TRUE(twoSeconds == 1999 || twoSeconds == 2000) << twoSeconds;
  EXPECT_EQ(log_.draws, 121);
  // The last presented frame is the engine's buffer, drawn in frame 121.
  ASSERT_EQ(headless_->LastFrame().size(), 32u);
  // The fake engine filled frame 121's buffer with the value 121.
  EXPECT_EQ(headless_->LastFrame()[0], 121);
}

TEST_F(MainWindowTest, WhileTheEngineSkipsFramesRunFree) {
  setup_.skipping = true;
  HeadlessWindowSettings settings;
  settings.frameLimit = 20;
  Make("", settings);
  ASSERT_FALSE(Create());
  window_->Run();
  ASSERT_EQ(log_.frameTimes.size(), 20u);
  // The gap between the first two frames is not checked; after it, each frame starts one virtual
  // millisecond after the previous one, well under a period.
  for (size_t i = 2; i < 20; ++i) EXPECT_EQ(log_.frameTimes[i] - log_.frameTimes[i - 1], 1u);
  EXPECT_EQ(log_.draws, 20);
}

TEST_F(MainWindowTest, ScriptedInputReachesTheSamplerAtItsFrame) {
  std::vector<std::string> seen;
  setup_.exitAtFrame = 6;
  setup_.onFrame = [&](int frame, CInput& input) {
    std::string s = std::to_string(frame) + ":";
    if (input.IsTriggered(1)) s += " click";
    if (input.IsReleased(1)) s += " release";
    if (input.IsTriggered(CInput::kWheelDown)) s += " wheel";
    // Asked twice in one frame, the wheel step answers only once, as the expected output shows.
    if (input.IsTriggered(CInput::kWheelDown)) s += " wheel-again";
    if (input.IsTriggered(13)) s += " return";
    seen.push_back(s);
  };
  // A click triggers in its frame and releases in the next one. The click at -5 reaches no frame,
  // and key 13 triggers in frame 5.
  Make(
      "2 click 10 10\n"
      "3 wheel down\n"
      "4 click -5 10   # outside the client area\n"
      "5 key 13\n");
  ASSERT_FALSE(Create());
  window_->Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"1:", "2: click", "3: release wheel", "4:", "5: return",
                                            "6:"}));
}

TEST_F(MainWindowTest, AltEnterAndMaximisingToggleFullScreenWithTheHardwareRenderer) {
  // Both renderers get the same script: Alt (key 18) held from frame 2 to 4 and Return in frame 3,
  // after a maximise event queued before Run.
  for (bool software : {false, true}) {
    setup_.software = software;
    log_ = {};
    HeadlessWindowSettings settings;
    settings.desktop = {1920, 1080};
    std::vector<PixelSize> sizes;
    setup_.onFrame = [&](int, CInput&) { sizes.push_back(window_->ClientSize()); };
    setup_.exitAtFrame = 5;
    Make("2 keydown 18\n3 key 13\n4 keyup 18\n", settings);
    ASSERT_FALSE(Create());
    WindowEvent maximised;
    maximised.type = WindowEventType::kResize;
    maximised.sizeKind = ResizeKind::kMaximized;
    headless_->QueueEvent(maximised);
    window_->Run();
    ASSERT_EQ(sizes.size(), 5u);
    if (software) {
      for (PixelSize s : sizes) EXPECT_EQ(s, (PixelSize{800, 600}));
      EXPECT_EQ(log_.relayouts, 0);
    } else {
      // Maximised before frame 1: full screen; Alt+Enter at frame 3: back to the window.
      EXPECT_EQ(sizes[0], (PixelSize{1920, 1080}));
      // Alt+Enter is handled before frame 3's update, so that frame already sees the 800x600
      // window.
      EXPECT_EQ(sizes[2], (PixelSize{800, 600}));
      EXPECT_FALSE(window_->IsFullScreen());
      // At least one relayout for entering full screen and one for leaving it.
      EXPECT_GE(log_.relayouts, 2);
    }
  }
}

TEST_F(MainWindowTest, ScreenSaverModeClosesOnInput) {
  struct Case {
    const char* script;
    size_t frames;
  };
  // Input closes the run before the frame it is scripted for. The first move only records the
  // pointer and the repeat is no movement, so the one-pixel move at frame 4 leaves three frames. A
  // key at 2 leaves one frame, a click at 3 two, a wheel step at 4 three.
  const Case cases[] = {
      {"2 move 10 10\n3 move 10 10\n4 move 11 10\n", 3},  // the first position, then one pixel
      {"2 key 65\n", 1},
      {"3 click 5 5\n", 2},
      {"4 wheel up\n", 3},
  };
  for (const Case& c : cases) {
    CDynamicVariables::Instance().SetBool("ini.ScreenSaver", true);
    log_ = {};
    HeadlessWindowSettings settings;
    settings.frameLimit = 10;
    Make(c.script, settings);
    ASSERT_FALSE(Create());
    EXPECT_TRUE(window_->ScreenSaver());
    window_->Run();
    EXPECT_EQ(log_.frameTimes.size(), c.frames) << c.script;
    EXPECT_EQ(log_.quits, 1) << c.script;
  }
}

TEST_F(MainWindowTest, HooksSeeWhatTheWindowPassesOnInOrder) {
  struct CHook : IWindowMessageHook {
    bool OnWindowMessage(const WindowEvent& e) override {
      seen.push_back(e.type);
      // Returning false stops the event, so the first hook swallows text input before the second
      // sees it.
      return !(consumeText && e.type == WindowEventType::kTextInput);
    }
    std::vector<WindowEventType> seen;
    bool consumeText = false;
  };
  // Hooks are called in the order they were added.
  CHook first, second;
  first.consumeText = true;
  setup_.exitAtFrame = 3;
  Make("2 key 13\n2 text abc\n");
  ASSERT_FALSE(Create());
  window_->AddMessageHook(&first);
  window_->AddMessageHook(&second);
  window_->Run();
  using T = WindowEventType;
  // A key down without Alt is passed on (the text field's editing keys), as are its character,
  // the text and the key up.
  EXPECT_EQ(first.seen, (std::vector<T>{T::kKeyDown, T::kChar, T::kTextInput, T::kKeyUp}));
  EXPECT_EQ(second.seen, (std::vector<T>{T::kKeyDown, T::kChar, T::kKeyUp}));
  // The hooks are locals, so they are removed while the window, which outlives them in the
  // fixture, still holds their addresses.
  window_->RemoveMessageHook(&first);
  window_->RemoveMessageHook(&second);
}

TEST_F(MainWindowTest, TheFixedAspectRatioFollowsTheWidthThePlayerDragsTo) {
  CDynamicVariables::Instance().SetBool("ini.FixedAspectRatio", true);
  setup_.exitAtFrame = 2;
  Make();
  ASSERT_FALSE(Create());
  WindowEvent dragged;
  dragged.type = WindowEventType::kResize;
  dragged.width = 1000;
  dragged.height = 600;
  headless_->QueueEvent(dragged);
  window_->Run();
  // With ini.FixedAspectRatio set, the dragged width 1000 is kept and the height becomes 1000 *
  // 600 / 800 = 750.
  EXPECT_EQ(headless_->ClientSize(), (PixelSize{1000, 750}));
  EXPECT_GE(log_.relayouts, 2);  // the dragged size, then the kept one
}

TEST_F(MainWindowTest, TheHeadlessSwitchesRunTheGameOnTheVirtualClockAndCaptureIt) {
  // CreatePlatformWindow installs its own virtual clock as the process clock, so the fixture's
  // clock is released first.
  ReleaseClock();
  test::CTempDir dir;
  test::WriteFileBytes(dir / "input.txt", "2 key 13\n");
  CHeadlessOptions options;
  std::string error;
  // These mirror a command line: headless mode, a 4-frame limit, the input script file, the
  // capture directory and the frames to capture.
  ASSERT_FALSE(options.Parse({{"0", "game"},
                              {"headless", ""},
                              {"frames", "4"},
                              {"input", (dir / "input.txt").string()},
                              {"capture", (dir / "frames").string()},
                              {"capture-at", "2,4"}},
                             error))
      << error;
  std::vector<std::pair<std::string, uint8_t>> captured;
  auto platform = CreatePlatformWindow(
      options, [&](const std::string& path, int w, int h, int pitch, const uint8_t* bgra) {
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(pitch, 16);
        captured.emplace_back(path, bgra[0]);
        return false;
      });
  EXPECT_EQ(GetClock().Now(), 1000u);  // the virtual clock is the process clock now
  std::vector<int> returnAt;
  setup_.onFrame = [&](int frame, CInput& input) {
    if (input.IsTriggered(13)) returnAt.push_back(frame);
  };
  window_ = std::make_unique<CMainWindow>(std::move(platform), [this](CMainWindow& window) {
    return std::make_unique<CFakeEngine>(window, setup_, log_);
  });
  ASSERT_FALSE(Create());
  EXPECT_EQ(window_->Run(), 0);
  EXPECT_EQ(log_.frameTimes.size(), 4u);
  EXPECT_EQ(log_.quits, 1);  // the frame limit closes the window as the player would
  EXPECT_EQ(returnAt, std::vector<int>{2});
  // The fake engine fills its frame with the frame number.
  ASSERT_EQ(captured.size(), 2u);
  // File names pad the frame number to six digits, and the first pixel byte shows which frame's
  // buffer was captured.
  EXPECT_EQ(captured[0], std::make_pair((dir / "frames/frame-000002.png").string(), uint8_t{2}));
  EXPECT_EQ(captured[1], std::make_pair((dir / "frames/frame-000004.png").string(), uint8_t{4}));
}

}  // namespace
}  // namespace sorbeth
