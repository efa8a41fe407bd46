/*
 * Parses a headless input script into frame-tagged window events. ParseInputScript splits the text
 * into lines, drops a leading byte-order mark, '#' comments and blank lines, and reads each line's
 * frame number and event name. A CLineParser is built for each line over the remaining words. It
 * consumes them one at a time with NextWord and appends one or two ScriptedEvents to the caller's
 * vector. The first error message stops parsing, and the events are then stable-sorted by frame.
 */
#include "platform/headless/InputScript.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "base/TextEncoding.h"
#include "platform/KeyCodes.h"

namespace sorbeth {
namespace {

// Newline is not blank because lines are already split on it; '\r' counts as blank, so CRLF
// scripts trim cleanly.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits off the next blank-separated word of `rest`.
std::string_view NextWord(std::string_view& rest) {
  // Returns an empty word once `rest` is used up, and callers treat an empty word as a missing
  // argument.
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

std::optional<int> ParseInt(std::string_view word) {
  int value = 0;
  const char* first = word.data();
  const char* last = first + word.size();
  // std::from_chars rejects a leading '+', so it is skipped by hand: "+12" gives 12, while "+"
  // alone, "12x" or "" give nullopt because the parse fails or stops short of the end.
  if (!word.empty() && word.front() == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  if (word.empty() || ec != std::errc() || end != last) return std::nullopt;
  return value;
}

// Returns 0 for any other name, and callers treat 0 as an unknown button.
int ButtonFromName(std::string_view name) {
  if (name == "left") return 1;
  if (name == "right") return 2;
  if (name == "middle") return 4;
  return 0;
}

// Parses the arguments of one event into `out` (one or two frames' worth). Returns an error text,
// empty on success.
class CLineParser {
 public:
  CLineParser(int frame, std::string_view rest, std::vector<ScriptedEvent>& out)
      : frame_(frame), rest_(rest), out_(out) {}

  std::string Parse(std::string_view name) {
    if (name == "move") return Move();
    if (name == "click") return Click();
    if (name == "down" || name == "up") return Button(name == "down");
    if (name == "key") return Key(true, true);
    if (name == "keydown") return Key(true, false);
    if (name == "keyup") return Key(false, false);
    if (name == "wheel") return Wheel();
    if (name == "text") return Text(WindowEventType::kTextInput);
    if (name == "compose") return Text(WindowEventType::kTextEditing);
    if (name == "resize") return Resize();
    if (name == "quit") return Quit();
    return "unknown event \"" + std::string(name) + "\"";
  }

 private:
  // Consumes two words and writes `x` and `y` only when both parse, so the event keeps its
  // defaults on error.
  std::string Point(int& x, int& y) {
    auto px = ParseInt(NextWord(rest_));
    auto py = ParseInt(NextWord(rest_));
    if (!px || !py) return "expected the client coordinates X Y";
    x = *px;
    y = *py;
    return {};
  }

  // Each event calls this last, so any leftover word makes the whole line an error.
  std::string End() {
    std::string_view extra = NextWord(rest_);
    if (!extra.empty()) return "unexpected \"" + std::string(extra) + "\"";
    return {};
  }

  void Add(int frame, WindowEvent event) { out_.push_back({frame, std::move(event)}); }

  std::string Move() {
    WindowEvent e;
    e.type = WindowEventType::kMouseMove;
    if (auto error = Point(e.x, e.y); !error.empty()) return error;
    if (auto error = End(); !error.empty()) return error;
    Add(frame_, e);
    return {};
  }

  std::string Click() {
    WindowEvent e;
    if (auto error = Point(e.x, e.y); !error.empty()) return error;
    // With no button word this defaults to the left button: "12 click 5 5" gives left down at
    // frame 12 and left up at frame 13.
    e.key = 1;
    std::string_view button = NextWord(rest_);
    if (!button.empty()) {
      e.key = ButtonFromName(button);
      if (e.key == 0) return "unknown button \"" + std::string(button) + "\" (left, right, middle)";
    }
    if (auto error = End(); !error.empty()) return error;
    e.type = WindowEventType::kMouseButtonDown;
    Add(frame_, e);
    e.type = WindowEventType::kMouseButtonUp;
    // This release can be appended after events of frame 13 from earlier lines; the final stable
    // sort puts it back in frame order.
    Add(frame_ + 1, e);
    return {};
  }

  std::string Button(bool down) {
    WindowEvent e;
    std::string_view button = NextWord(rest_);
    e.key = ButtonFromName(button);
    if (e.key == 0) return "expected a button (left, right, middle) before X Y";
    if (auto error = Point(e.x, e.y); !error.empty()) return error;
    if (auto error = End(); !error.empty()) return error;
    e.type = down ? WindowEventType::kMouseButtonDown : WindowEventType::kMouseButtonUp;
    Add(frame_, e);
    return {};
  }

  std::string Key(bool down, bool releaseNextFrame) {
    auto code = ParseInt(NextWord(rest_));
    // Rejects codes outside 1 to 255; for example "key 0" and "key 300" both fail here.
    if (!code || *code < 1 || *code > 255) return "expected a virtual-key code from 1 to 255";
    if (auto error = End(); !error.empty()) return error;
    WindowEvent e;
    e.type = down ? WindowEventType::kKeyDown : WindowEventType::kKeyUp;
    e.key = *code;
    Add(frame_, e);
    if (releaseNextFrame) {
      e.type = WindowEventType::kKeyUp;
      Add(frame_ + 1, e);
    }
    return {};
  }

  std::string Wheel() {
    std::string_view direction = NextWord(rest_);
    WindowEvent e;
    e.type = WindowEventType::kMouseWheel;
    if (direction == "up") {
      e.wheel = kWheelStep;
    } else if (direction == "down") {
      e.wheel = -kWheelStep;
    } else {
      return "expected the wheel direction up or down";
    }
    if (auto error = End(); !error.empty()) return error;
    Add(frame_, e);
    return {};
  }

  // Typed text ("text", never empty) or the input method's composition ("compose"; without text
  // the composition ends, as when the player cancels it).
  std::string Text(WindowEventType type) {
    // Takes the whole remainder of the line, keeping inner spaces and trimming only the ends; no
    // End() check is needed because nothing is left after it.
    std::string_view text = Trim(rest_);
    if (text.empty() && type == WindowEventType::kTextInput) return "expected the text to type";
    if (!IsValidUtf8(text)) return "the text is not UTF-8";
    WindowEvent e;
    e.type = type;
    e.text = std::string(text);
    Add(frame_, e);
    return {};
  }

  // The player resizing the window to a client area of W x H pixels.
  std::string Resize() {
    WindowEvent e;
    e.type = WindowEventType::kResize;
    // Point is reused to read the width and height, so its error message names X Y even for a
    // size.
    if (auto error = Point(e.width, e.height); !error.empty()) return error;
    if (e.width < 1 || e.height < 1) return "expected a client size of at least 1 x 1";
    if (auto error = End(); !error.empty()) return error;
    Add(frame_, e);
    return {};
  }

  std::string Quit() {
    if (auto error = End(); !error.empty()) return error;
    WindowEvent e;
    e.type = WindowEventType::kClose;
    Add(frame_, e);
    return {};
  }

  int frame_;
  std::string_view rest_;
  std::vector<ScriptedEvent>& out_;
};

}  // namespace

bool ParseInputScript(std::string_view text, std::vector<ScriptedEvent>& events,
                      std::string& error) {
  events.clear();
  error.clear();
  // Drops a UTF-8 byte-order mark so that the first line's frame number still parses.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a trailing newline consumes the rest of the text and is still parsed.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    // Everything from the first '#' is cut, including a '#' inside the arguments of a text or
    // compose event.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;

    std::string_view rest = line;
    std::string_view frameWord = NextWord(rest);
    auto frame = ParseInt(frameWord);
    std::string message;
    if (!frame || *frame < 1) {
      message = "expected a frame number (1 or more), found \"" + std::string(frameWord) + "\"";
    } else {
      std::string_view name = NextWord(rest);
      message = name.empty() ? "expected an event after the frame number"
                             : CLineParser(*frame, rest, events).Parse(name);
    }
    if (!message.empty()) {
      // Events added by earlier lines are discarded, so the caller sees an empty vector together
      // with the error; true means failure.
      events.clear();
      error = "line " + std::to_string(lineNumber) + ": " + message;
      return true;
    }
  }
  // The sort is stable, so events of the same frame keep their line order.
  std::stable_sort(
      events.begin(), events.end(),
      [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
  return false;
}

}  // namespace sorbeth
