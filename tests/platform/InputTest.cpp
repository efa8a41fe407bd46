#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/Input.h"

namespace sorbeth {
namespace {

class CFakeSource : public IInputSource {
 public:
  bool IsKeyDown(int key) const override { return down.count(key) != 0; }
  uint32_t PressCount(int key) const override {
    auto it = presses.find(key);
    return it == presses.end() ? 0 : it->second;
  }
  // A press and release between two samples.
  void Tap(int key) { ++presses[key]; }
  void Press(int key) {
    down.insert(key);
    ++presses[key];
  }
  bool IsForeground() const override { return foreground; }
  bool ButtonsSwapped() const override { return swapped; }
  PixelPoint CursorPosition() const override { return cursor; }
  PixelSize ClientSize() const override { return {800, 600}; }

  std::set<int> down;
  std::map<int, uint32_t> presses;
  bool foreground = true;
  bool swapped = false;
  PixelPoint cursor{400, 300};
};

class InputTest : public ::testing::Test {
 protected:
  InputTest() { input_.SetSource(&source_); }
  CFakeSource source_;
  CInput input_;
};

TEST_F(InputTest, KeyStatesFollowTheKeyFrameByFrame) {
  struct Step {
    bool down;
    uint32_t now;
    CInput::KeyState state;
  };
  const Step steps[] = {
      {false, 1000, CInput::kUp},       {true, 1017, CInput::kPressed},
      {true, 1034, CInput::kHeld},      {true, 1517, CInput::kHeld},  // 500 ms: not yet longer
      {true, 1518, CInput::kLongHeld},  {true, 1535, CInput::kLongHeld},
      {false, 1552, CInput::kReleased}, {true, 1569, CInput::kPressed},  // pressed again at once
      {false, 1586, CInput::kReleased}, {false, 1603, CInput::kUp},
  };
  for (const Step& s : steps) {
    if (s.down) {
      source_.down.insert(65);
    } else {
      source_.down.erase(65);
    }
    input_.Sample(s.now);
    EXPECT_EQ(input_.State(65), s.state) << "at " << s.now;
    EXPECT_EQ(input_.IsTriggered(65), s.state == CInput::kPressed) << s.now;
    EXPECT_EQ(input_.IsDown(65), s.state >= CInput::kPressed && s.state <= CInput::kLongHeld);
    EXPECT_EQ(input_.IsTriggeredOrRepeating(65),
              s.state == CInput::kPressed || s.state == CInput::kLongHeld);
    EXPECT_EQ(input_.IsReleased(65), s.state == CInput::kReleased);
  }
}

// Presses that fall wholly between two samples still count: a tap is one triggered frame and then
// a release, and a key let go and pressed again while held is triggered anew.
TEST_F(InputTest, PressesBetweenSamplesAreNotLost) {
  input_.Sample(1000);
  source_.Tap(1);  // down and up again before the next sample
  input_.Sample(1017);
  EXPECT_TRUE(input_.IsTriggered(1));
  EXPECT_TRUE(input_.IsDown(1));
  input_.Sample(1034);
  EXPECT_TRUE(input_.IsReleased(1));
  input_.Sample(1051);
  EXPECT_EQ(input_.State(1), CInput::kUp);

  source_.Press(13);
  input_.Sample(1068);
  EXPECT_TRUE(input_.IsTriggered(13));
  input_.Sample(1085);
  EXPECT_EQ(input_.State(13), CInput::kHeld);
  source_.Tap(13);  // released and pressed again between samples, still down
  input_.Sample(1102);
  EXPECT_TRUE(input_.IsTriggered(13));

  // Presses made before the window was connected are not replayed.
  CFakeSource other;
  other.Tap(65);
  input_.SetSource(&other);
  input_.Sample(1119);
  EXPECT_FALSE(input_.IsTriggered(65));
}

TEST_F(InputTest, AWheelStepIsConsumedByTheFirstQueryThatSeesIt) {
  input_.PressWheel(false);
  input_.Sample(1000);  // sampling leaves the wheel alone
  EXPECT_FALSE(input_.IsTriggered(CInput::kWheelUp));
  EXPECT_TRUE(input_.IsTriggered(CInput::kWheelDown));
  EXPECT_FALSE(input_.IsTriggered(CInput::kWheelDown));
  EXPECT_FALSE(input_.IsDown(CInput::kWheelDown));

  // A query that answers no does not consume it.
  input_.PressWheel(true);
  EXPECT_FALSE(input_.IsReleased(CInput::kWheelUp));
  EXPECT_TRUE(input_.IsDown(CInput::kWheelUp));
  EXPECT_FALSE(input_.IsTriggered(CInput::kWheelUp));

  // Nor does a window without the focus.
  input_.PressWheel(true);
  source_.foreground = false;
  EXPECT_FALSE(input_.IsTriggered(CInput::kWheelUp));
  source_.foreground = true;
  EXPECT_TRUE(input_.IsTriggered(CInput::kWheelUp));
}

TEST_F(InputTest, ButtonsCountOnlyInsideTheClientArea) {
  source_.down = {1, 2, 4};
  struct Case {
    PixelPoint cursor;
    bool inside;
  };
  const Case cases[] = {
      {{0, 0}, true},     {{800, 600}, true},  // the edges belong to the client area
      {{-1, 300}, false}, {{801, 300}, false}, {{400, -1}, false}, {{400, 601}, false},
  };
  for (const Case& c : cases) {
    CInput input;
    input.SetSource(&source_);
    source_.cursor = c.cursor;
    input.Sample(1000);
    EXPECT_EQ(input.IsTriggered(1), c.inside) << c.cursor.x << "," << c.cursor.y;
    EXPECT_EQ(input.IsDown(2), c.inside) << c.cursor.x << "," << c.cursor.y;
    EXPECT_TRUE(input.IsTriggered(4)) << "the middle button has no such rule";
  }
}

TEST_F(InputTest, SwappedButtonsKeepCodeOneForThePrimaryButton) {
  source_.swapped = true;
  source_.down = {2};  // the physical right button, which is the primary one
  input_.Sample(1000);
  EXPECT_TRUE(input_.IsTriggered(1));
  EXPECT_FALSE(input_.IsTriggered(2));
  EXPECT_EQ(input_.State(2), CInput::kPressed);
}

TEST_F(InputTest, NothingCountsWithoutTheFocusOrAWindow) {
  source_.down = {1, 13};
  input_.Sample(1000);
  source_.foreground = false;
  EXPECT_FALSE(input_.IsTriggered(13));
  EXPECT_FALSE(input_.IsDown(1));
  EXPECT_EQ(input_.State(13), CInput::kPressed);  // the state itself is kept
  source_.foreground = true;
  EXPECT_TRUE(input_.IsTriggered(13));

  input_.SetSource(nullptr);
  EXPECT_FALSE(input_.IsTriggered(13));
  input_.Sample(1017);
  EXPECT_EQ(input_.State(13), CInput::kReleased);
  EXPECT_FALSE(input_.IsTriggered(-1));
  EXPECT_FALSE(input_.IsTriggered(256));
}

TEST_F(InputTest, ThePointerIsReadOncePerFrameAndMappedToTheLogicalScreen) {
  // The layout of 800x600 in 1280x720: offset 160, one logical pixel per 1.2 window pixels.
  input_.SetPointerScale(600.0f / 720.0f);
  input_.SetPointerOffset(160.0f, 0.0f);
  source_.cursor = {160 + 601, 359};
  input_.Sample(1000);
  EXPECT_EQ(input_.Pointer(), (PixelPoint{761, 359}));
  // floor((761 - 160) * 0.8333 + 0.5) = floor(501.33) and floor(359 * 0.8333 + 0.5) = floor(299.67)
  EXPECT_EQ(input_.LogicalPointer(), (PixelPoint{501, 299}));
  source_.cursor = {0, 0};
  EXPECT_EQ(input_.Pointer(), (PixelPoint{761, 359})) << "read once per frame";
  input_.Sample(1017);
  EXPECT_EQ(input_.Pointer(), (PixelPoint{0, 0}));
  EXPECT_EQ(input_.LogicalPointer(), (PixelPoint{-133, 0}));  // left of the logical screen
}

}  // namespace
}  // namespace sorbeth
