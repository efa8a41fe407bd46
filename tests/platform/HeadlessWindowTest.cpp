/*
 * Tests of CHeadlessWindow run on a CVirtualClock shared with the test. Each EndFrame closes a
 * frame and adds one virtual millisecond. PollEvent then yields the scripted events of the next
 * frame, and the key and cursor state follow them. Present keeps the latest frame, and the frames
 * chosen for capture are handed to the writeFrame callback without row padding. Message boxes are
 * answered at once and reported through the report callback.
 */
#include <gtest/gtest.h>

#include "platform/headless/HeadlessWindow.h"
#include "support/TestSupport.h"

namespace sorbeth {
namespace {

std::vector<ScriptedEvent> Script(const std::string& text) {
  std::vector<ScriptedEvent> events;
  std::string error;
  // A parse error fails the current test and returns whatever events were read.
  EXPECT_FALSE(ParseInputScript(text, events, error)) << error;
  return events;
}

std::vector<WindowEvent> Drain(CHeadlessWindow& window) {
  std::vector<WindowEvent> events;
  WindowEvent e;
  while (window.PollEvent(e)) events.push_back(e);
  return events;
}

class HeadlessWindowTest : public ::testing::Test {
 protected:
  // Every report line goes into reports_. Create returns false on success. Make can be called
  // again to replace the window, and reports_ is kept across calls.
  void Make(HeadlessWindowSettings settings) {
    settings.report = [this](const std::string& line) { reports_.push_back(line); };
    window_ = std::make_unique<CHeadlessWindow>(clock_, std::move(settings));
    ASSERT_FALSE(window_->Create({0, 0, 800, 600, kWindowOverlapped}, ""));
  }

  // The clock is shared so the test can read the virtual time the window advances.
  std::shared_ptr<CVirtualClock> clock_ = std::make_shared<CVirtualClock>();
  std::unique_ptr<CHeadlessWindow> window_;
  std::vector<std::string> reports_;
};

TEST_F(HeadlessWindowTest, ScriptedEventsArriveBeforeTheirFrameAndFoldIntoTheKeyTable) {
  HeadlessWindowSettings settings;
  // The "click" at frame 3 is pressed at frame 3 and released at frame 4. "keydown 18" has no
  // matching release, so key 18 stays held.
  settings.input = Script("1 move 5 6\n3 click 10 20\n3 keydown 18\n4 key 13\n");
  Make(std::move(settings));

  auto frame1 = Drain(*window_);
  // Frame 1 holds only the move, which also sets the cursor.
  ASSERT_EQ(frame1.size(), 1u);
  EXPECT_EQ(window_->CursorPosition(), (PixelPoint{5, 6}));
  window_->EndFrame();
  EXPECT_TRUE(Drain(*window_).empty());  // nothing for frame 2
  window_->EndFrame();

  auto frame3 = Drain(*window_);
  ASSERT_EQ(frame3.size(), 2u);
  EXPECT_EQ(frame3[0].type, WindowEventType::kMouseButtonDown);
  // While the click is pressed, key 1 reads as down in the key table.
  EXPECT_TRUE(window_->IsKeyDown(1));
  EXPECT_TRUE(window_->IsKeyDown(18));
  EXPECT_EQ(window_->CursorPosition(), (PixelPoint{10, 20}));
  window_->EndFrame();

  // Frame 4: the click's release, then Return with Alt held (a system key: no character).
  auto frame4 = Drain(*window_);
  ASSERT_EQ(frame4.size(), 2u);
  EXPECT_EQ(frame4[0].type, WindowEventType::kMouseButtonUp);
  EXPECT_EQ(frame4[1].type, WindowEventType::kKeyDown);
  EXPECT_TRUE(frame4[1].alt);
  EXPECT_FALSE(window_->IsKeyDown(1));
  EXPECT_TRUE(window_->IsKeyDown(13));
}

TEST_F(HeadlessWindowTest, ReturnAlsoTypesItsCharacter) {
  HeadlessWindowSettings settings;
  // Without a held key, key 13 gives a key-down and then a character 13, followed by the text
  // event.
  settings.input = Script("1 key 13\n1 text あ\n");
  Make(std::move(settings));
  auto events = Drain(*window_);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, WindowEventType::kKeyDown);
  EXPECT_EQ(events[1].type, WindowEventType::kChar);
  EXPECT_EQ(events[1].key, 13);
  EXPECT_EQ(events[2].type, WindowEventType::kTextInput);
  EXPECT_EQ(events[2].text, "あ");
}

TEST_F(HeadlessWindowTest, AScriptedResizeChangesTheClientArea) {
  HeadlessWindowSettings settings;
  // The resize takes effect at once, and "compose" gives editing text rather than typed text.
  settings.input = Script("1 resize 640 480\n1 compose か\n");
  Make(std::move(settings));
  auto events = Drain(*window_);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, WindowEventType::kResize);
  EXPECT_EQ(window_->ClientSize(), (PixelSize{640, 480}));
  EXPECT_EQ(events[1].type, WindowEventType::kTextEditing);
  EXPECT_EQ(events[1].text, "か");
}

TEST_F(HeadlessWindowTest, EveryFrameCostsOneVirtualMillisecond) {
  Make({});
  // The clock starts at 1000. Two frames and a 15 ms sleep give 1000 + 2 + 15 = 1017.
  EXPECT_EQ(clock_->Now(), 1000u);
  window_->EndFrame();
  window_->EndFrame();
  clock_->Sleep(15);
  EXPECT_EQ(clock_->Now(), 1017u);
  EXPECT_EQ(window_->FramesDone(), 2);
}

TEST_F(HeadlessWindowTest, CapturesThePresentedFrameOfTheChosenFrames) {
  struct Written {
    std::string path;
    int width, height, pitch;
    std::vector<uint8_t> pixels;
  };
  std::vector<Written> written;
  test::CTempDir dir;
  HeadlessWindowSettings settings;
  settings.captureDir = (dir / "captures").string();
  settings.captureAt = {2, 3};
  // The writer copies pitch times height bytes and returns false for success.
  settings.writeFrame = [&](const std::string& path, int w, int h, int pitch, const uint8_t* p) {
    written.push_back({path, w, h, pitch, std::vector<uint8_t>(p, p + pitch * h)});
    return false;
  };
  Make(std::move(settings));

  // A 2x2 frame in a buffer with 4 bytes of padding per row.
  std::vector<uint8_t> buffer(12 * 2, 0xEE);
  for (int i = 0; i < 8; ++i) buffer[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 8; ++i) buffer[12 + i] = static_cast<uint8_t>(10 + i);
  window_->Present({buffer.data(), 2, 2, 12});
  window_->EndFrame();  // frame 1: not chosen
  // Frame 2 captures what frame 1 presented, because presenting is not needed on every frame.
  window_->EndFrame();  // frame 2: the frame presented at frame 1 is still on the screen
  buffer[0] = 99;
  window_->Present({buffer.data(), 2, 2, 12});
  window_->EndFrame();  // frame 3

  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].path, (dir / "captures/frame-000002.png").string());
  EXPECT_EQ(written[1].path, (dir / "captures/frame-000003.png").string());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "captures"));
  EXPECT_EQ(written[0].width, 2);
  // The written pitch is 8 (2 pixels of 4 bytes). The four 0xEE padding bytes of each 12-byte row
  // are dropped.
  EXPECT_EQ(written[0].pitch, 8);
  EXPECT_EQ(written[0].pixels,
            (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(written[1].pixels[0], 99);
  EXPECT_EQ(window_->CaptureFailures(), 0);
}

TEST_F(HeadlessWindowTest, CaptureWithoutAFrameOrWithAFailingWriterIsCounted) {
  test::CTempDir dir;
  HeadlessWindowSettings settings;
  settings.captureDir = dir.Path().string();
  // Every frame is captured. A frame with nothing presented counts one failure, and the failing
  // writer counts another, which makes 2.
  settings.captureEvery = 1;
  settings.writeFrame = [](const std::string&, int, int, int, const uint8_t*) { return true; };
  Make(std::move(settings));
  window_->EndFrame();  // nothing presented yet
  uint8_t pixel[4] = {1, 2, 3, 4};
  window_->Present({pixel, 1, 1, 4});
  window_->EndFrame();  // the writer fails
  EXPECT_EQ(window_->CaptureFailures(), 2);
}

TEST_F(HeadlessWindowTest, TheFrameLimitClosesTheWindow) {
  HeadlessWindowSettings settings;
  // The close event comes once frame 2 has ended, and only once.
  settings.frameLimit = 2;
  Make(std::move(settings));
  window_->EndFrame();
  EXPECT_TRUE(Drain(*window_).empty());
  window_->EndFrame();
  auto events = Drain(*window_);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, WindowEventType::kClose);
  window_->EndFrame();
  EXPECT_TRUE(Drain(*window_).empty());  // only once
}

TEST_F(HeadlessWindowTest, MessageBoxesAreAnsweredAtOnceAndReported) {
  HeadlessWindowSettings settings;
  // With dialogYes set, a yes/no box answers Yes and an OK box answers OK. OpenAddress is only
  // reported. Without dialogYes, a yes/no box answers No.
  settings.dialogYes = true;
  Make(std::move(settings));
  EXPECT_EQ(window_->ShowMessageBox("続けますか", "確認", MessageBoxButtons::kYesNo,
                                    MessageBoxIcon::kNone),
            MessageBoxAnswer::kYes);
  EXPECT_EQ(window_->ShowMessageBox("text", "", MessageBoxButtons::kOk, MessageBoxIcon::kError),
            MessageBoxAnswer::kOk);
  window_->OpenAddress("https://example.com/");
  ASSERT_EQ(reports_.size(), 3u);
  EXPECT_EQ(reports_[0], "message box [確認] 続けますか -> Yes");
  EXPECT_EQ(reports_[1], "message box [] text -> OK");
  EXPECT_EQ(reports_[2], "open address (not opened without a display): https://example.com/");

  Make({});
  EXPECT_EQ(window_->ShowMessageBox("q", "", MessageBoxButtons::kYesNo, MessageBoxIcon::kNone),
            MessageBoxAnswer::kNo);
}

TEST_F(HeadlessWindowTest, FullScreenTakesTheDesktopAndGivesItBack) {
  HeadlessWindowSettings settings;
  // Full screen takes the desktop size, and leaving it restores the 800x600 of Create. Each change
  // queues a resize event.
  settings.desktop = {1920, 1080};
  Make(std::move(settings));
  window_->SetFullScreen(true);
  EXPECT_EQ(window_->ClientSize(), (PixelSize{1920, 1080}));
  window_->SetFullScreen(false);
  EXPECT_EQ(window_->ClientSize(), (PixelSize{800, 600}));
  auto events = Drain(*window_);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, WindowEventType::kResize);
  EXPECT_EQ(events[0].width, 1920);
  EXPECT_EQ(events[1].width, 800);
}

}  // namespace
}  // namespace sorbeth
