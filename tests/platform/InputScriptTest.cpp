/*
 * Tests for ParseInputScript, which turns the lines of an input script into frame-stamped window
 * events, returning false on success and true with an error text on failure. Describe prints each
 * parsed event as one text line, so a whole script's result can be compared as a single string.
 * The tables cover every event form and its expansion, the sorting of events by frame, and an
 * error message for each malformed line.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/headless/InputScript.h"

namespace sorbeth {
namespace {

// One event as "FRAME type key x y wheel text", so that a whole script compares as text.
std::string Describe(const std::vector<ScriptedEvent>& events) {
  std::ostringstream out;
  for (const ScriptedEvent& s : events) {
    const WindowEvent& e = s.event;
    // Any event type not named in the switch prints as "?", so a newly added type shows up in a
    // failing comparison instead of being dropped.
    const char* type = "?";
    switch (e.type) {
      case WindowEventType::kClose:
        type = "close";
        break;
      case WindowEventType::kKeyDown:
        type = "keydown";
        break;
      case WindowEventType::kKeyUp:
        type = "keyup";
        break;
      case WindowEventType::kMouseMove:
        type = "move";
        break;
      case WindowEventType::kMouseButtonDown:
        type = "buttondown";
        break;
      case WindowEventType::kMouseButtonUp:
        type = "buttonup";
        break;
      case WindowEventType::kMouseWheel:
        type = "wheel";
        break;
      case WindowEventType::kTextInput:
        type = "text";
        break;
      case WindowEventType::kTextEditing:
        type = "compose";
        break;
      case WindowEventType::kResize:
        type = "resize";
        break;
      default:
        break;
    }
    // Each field is printed only when it is nonzero, so "62 compose" prints nothing after the
    // type; a move to 0,0 would print no "at=" at all.
    out << s.frame << " " << type;
    if (e.key) out << " key=" << e.key;
    if (e.x || e.y) out << " at=" << e.x << "," << e.y;
    if (e.wheel) out << " wheel=" << e.wheel;
    if (e.width || e.height) out << " size=" << e.width << "x" << e.height;
    if (!e.text.empty()) out << " text=" << e.text;
    out << "\n";
  }
  return out.str();
}

std::string ParseOk(const std::string& script) {
  std::vector<ScriptedEvent> events;
  std::string error;
  // Success is a false return; on failure the error text is attached to the assertion message.
  EXPECT_FALSE(ParseInputScript(script, events, error)) << error;
  return Describe(events);
}

TEST(InputScript, EveryEventOfTheFormat) {
  struct Case {
    const char* line;
    const char* events;
  };
  // A click expands into a button-down at its frame and a button-up one frame later; left, right
  // and middle give codes 1, 2 and 4, "key" gives a down and an up the same way, and the wheel
  // gives +120 for up and -120 for down.
  const Case cases[] = {
      {"10 move 400 300", "10 move at=400,300\n"},
      {"12 click 400 300", "12 buttondown key=1 at=400,300\n13 buttonup key=1 at=400,300\n"},
      {"12 click 5 6 right", "12 buttondown key=2 at=5,6\n13 buttonup key=2 at=5,6\n"},
      {"12 click 5 6 middle", "12 buttondown key=4 at=5,6\n13 buttonup key=4 at=5,6\n"},
      {"12 click -3 700", "12 buttondown key=1 at=-3,700\n13 buttonup key=1 at=-3,700\n"},
      {"20 down left 10 10", "20 buttondown key=1 at=10,10\n"},
      {"25 up right 10 10", "25 buttonup key=2 at=10,10\n"},
      {"30 key 13", "30 keydown key=13\n31 keyup key=13\n"},
      {"40 keydown 17", "40 keydown key=17\n"},
      {"90 keyup 17", "90 keyup key=17\n"},
      {"50 wheel down", "50 wheel wheel=-120\n"},
      {"50 wheel up", "50 wheel wheel=120\n"},
      {"60 text こんにちは", "60 text text=こんにちは\n"},
      {"60 text two words  ", "60 text text=two words\n"},
      {"61 compose かな", "61 compose text=かな\n"},
      {"62 compose", "62 compose\n"},
      {"70 resize 640 480", "70 resize size=640x480\n"},
      {"99 quit", "99 close\n"},
      {"  7\tmove 1 2   # a comment", "7 move at=1,2\n"},
      {"# only a comment", ""},
      {"", ""},
      {"\xEF\xBB\xBF"
       "3 quit\r",
       "3 close\n"},  // byte-order mark and CR line end
  };
  // The line is passed through so a failing case names its own script text.
  for (const Case& c : cases) EXPECT_EQ(ParseOk(c.line), c.events) << c.line;
}

TEST(InputScript, EventsComeInFrameOrderAndKeepTheirLineOrderWithinAFrame) {
  // Frame 12 is written after frame 13, yet its down comes first; its up at 13 comes after frame
  // 13's first down because that line was written earlier.
  const char* script =
      "13 click 1 1\n"
      "12 click 2 2\n"
      "13 move 3 3\n";
  // The release of frame 12's click comes before the events that lines written later give 13.
  EXPECT_EQ(ParseOk(script),
            "12 buttondown key=1 at=2,2\n"
            "13 buttondown key=1 at=1,1\n"
            "13 buttonup key=1 at=2,2\n"
            "13 move at=3,3\n"
            "14 buttonup key=1 at=1,1\n");
}

TEST(InputScript, MalformedLinesAreNamedWithTheirNumber) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"move 1 2", "line 1: expected a frame number (1 or more), found \"move\""},
      {"0 quit", "line 1: expected a frame number (1 or more), found \"0\""},
      {"-4 quit", "line 1: expected a frame number (1 or more), found \"-4\""},
      {"5", "line 1: expected an event after the frame number"},
      {"5 jump", "line 1: unknown event \"jump\""},
      {"1 quit\n\n5 move 1", "line 3: expected the client coordinates X Y"},
      {"5 move 1 2 3", "line 1: unexpected \"3\""},
      {"5 move 1x 2", "line 1: expected the client coordinates X Y"},
      {"5 move 99999999999 2", "line 1: expected the client coordinates X Y"},
      {"5 click 1 2 side", "line 1: unknown button \"side\" (left, right, middle)"},
      {"5 down 1 2", "line 1: expected a button (left, right, middle) before X Y"},
      {"5 up left 1", "line 1: expected the client coordinates X Y"},
      {"5 key", "line 1: expected a virtual-key code from 1 to 255"},
      {"5 key 0", "line 1: expected a virtual-key code from 1 to 255"},
      {"5 keydown 256", "line 1: expected a virtual-key code from 1 to 255"},
      {"5 keyup A", "line 1: expected a virtual-key code from 1 to 255"},
      {"5 wheel left", "line 1: expected the wheel direction up or down"},
      {"5 wheel up 2", "line 1: unexpected \"2\""},
      {"5 text", "line 1: expected the text to type"},
      {"5 text \xFF\xFE", "line 1: the text is not UTF-8"},
      {"5 compose \xFF\xFE", "line 1: the text is not UTF-8"},
      {"5 resize 640", "line 1: expected the client coordinates X Y"},
      {"5 resize 0 480", "line 1: expected a client size of at least 1 x 1"},
      {"5 quit now", "line 1: unexpected \"now\""},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedEvent> events;
    std::string error;
    // Failure is a true return.
    EXPECT_TRUE(ParseInputScript(c.script, events, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    // On failure the output vector is left empty, even when earlier lines of the same script
    // parsed.
    EXPECT_TRUE(events.empty()) << c.script;
  }
}

}  // namespace
}  // namespace sorbeth
