/*
 * Turns the parsed command line (switch name to value) into headless options, checking each switch
 * in a fixed order and stopping at the first bad one, then hands the run's part of them to the
 * headless window as HeadlessWindowSettings. Parse, ReadWholeFile, Fail and the input-script
 * parser all return true for failure and false for success. ShouldCapture decides per frame from
 * the capture folder, the frame list and the period that Parse checked together.
 */
#include "platform/headless/HeadlessOptions.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace sorbeth {
namespace {

// The largest virtual client side; larger sizes would only exhaust memory.
constexpr int kMaxClientSide = 16384;  // the virtual desktop's size

// Accepts only a whole decimal number of 1 or more: "12" gives 12, while "", "12a", "0", "-3",
// "+5" and a number too large for int all give nullopt.
std::optional<int> ParsePositive(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1)
    return std::nullopt;
  return value;
}

// A pointer into the map, or null when the switch is absent; a switch given with no value is
// present with an empty string, which callers test separately.
const std::string* Find(const CHeadlessOptions::Arguments& arguments, const char* name) {
  auto it = arguments.find(name);
  return it == arguments.end() ? nullptr : &it->second;
}

// Always returns true, so a caller can write "return Fail(...)" to store the message and report
// failure in one step.
bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return true;
}

// True on failure. A file that cannot be opened fails at once; after reading, only a badbit
// counts, because an empty file or the end of the stream is not an error.
bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return in.bad();
}

}  // namespace

// Resets every option to its default first, so values from an earlier call never survive a failed
// or partial parse.
bool CHeadlessOptions::Parse(const Arguments& arguments, std::string& error) {
  *this = CHeadlessOptions();
  error.clear();

  if (const std::string* value = Find(arguments, "headless")) {
    // A value here is almost always the game folder written after the switch.
    if (!value->empty())
      return Fail(error,
                  "-headless takes no value (put the game folder first): \"" + *value + "\"");
    headless_ = true;
  }
  if (const std::string* value = Find(arguments, "frames")) {
    auto frames = ParsePositive(*value);
    if (!frames) return Fail(error, "-frames needs a frame count of 1 or more");
    frameLimit_ = *frames;
  }
  if (const std::string* value = Find(arguments, "timeout")) {
    auto seconds = ParsePositive(*value);
    if (!seconds) return Fail(error, "-timeout needs a number of seconds, 1 or more");
    timeoutSeconds_ = *seconds;
  }
  if (const std::string* value = Find(arguments, "size")) {
    // Split at the first 'x': "640x480" gives 640 and 480, while "640x", "x480" and "640" fail, as
    // does either side above kMaxClientSide.
    size_t x = value->find('x');
    auto width = x == std::string::npos ? std::nullopt : ParsePositive(value->substr(0, x));
    auto height = x == std::string::npos ? std::nullopt : ParsePositive(value->substr(x + 1));
    if (!width || !height || *width > kMaxClientSide || *height > kMaxClientSide)
      return Fail(error, "-size needs WIDTHxHEIGHT (1 to 16384 each), found \"" + *value + "\"");
    clientSize_ = PixelSize{*width, *height};
  }
  if (const std::string* value = Find(arguments, "input")) {
    if (value->empty()) return Fail(error, "-input needs a file");
    std::string text;
    if (ReadWholeFile(*value, text)) return Fail(error, "-input: cannot read " + *value);
    std::string scriptError;
    if (ParseInputScript(text, input_, scriptError))
      return Fail(error, "-input: " + *value + ": " + scriptError);
  }
  if (const std::string* value = Find(arguments, "capture")) {
    if (value->empty()) return Fail(error, "-capture needs a folder");
    captureDir_ = *value;
  }
  if (const std::string* value = Find(arguments, "capture-at")) {
    std::string_view list = *value;
    // Each comma-separated item must be a positive number: "3,10" inserts 3 and 10, while "3,,10"
    // or a trailing comma fails on the empty item. Repeats collapse in the set.
    while (true) {
      size_t comma = list.find(',');
      auto frame = ParsePositive(list.substr(0, comma));
      if (!frame)
        return Fail(error, "-capture-at needs frame numbers (1 or more) separated by commas");
      captureAt_.insert(*frame);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  if (const std::string* value = Find(arguments, "capture-every")) {
    auto every = ParsePositive(*value);
    if (!every) return Fail(error, "-capture-every needs a frame count of 1 or more");
    captureEvery_ = *every;
  }
  // Checked only after all three capture switches are read, because any of them alone is an error
  // whichever one comes first.
  const bool framesChosen = !captureAt_.empty() || captureEvery_ > 0;
  if (!captureDir_.empty() && !framesChosen)
    return Fail(error, "-capture needs -capture-at or -capture-every");
  if (captureDir_.empty() && framesChosen)
    return Fail(error, "-capture-at and -capture-every need -capture DIR");

  if (const std::string* value = Find(arguments, "dumpvars")) {
    if (value->empty()) return Fail(error, "-dumpvars needs a file");
    dumpVarsPath_ = *value;
  }
  if (const std::string* value = Find(arguments, "log")) {
    if (value->empty()) return Fail(error, "-log needs a file");
    logPath_ = *value;
  }
  if (const std::string* value = Find(arguments, "loglevel")) {
    int level = 0;
    // Unlike the positive-number switches, 0 is a valid level here.
    auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), level);
    if (value->empty() || ec != std::errc() || end != value->data() + value->size() || level < 0)
      return Fail(error, "-loglevel needs a level of 0 or more");
    logLevel_ = level;
  }
  if (const std::string* value = Find(arguments, "stats")) {
    if (value->empty()) return Fail(error, "-stats needs a file");
    statsPath_ = *value;
  }
  if (const std::string* value = Find(arguments, "stats-every")) {
    auto every = ParsePositive(*value);
    if (!every) return Fail(error, "-stats-every needs a frame count of 1 or more");
    // -stats is read before this, so a -stats-every without a -stats file is rejected.
    if (statsPath_.empty()) return Fail(error, "-stats-every needs -stats FILE");
    statsEvery_ = *every;
  }
  if (const std::string* value = Find(arguments, "dialog")) {
    // Only "yes" and "no" are accepted; an empty value fails like any other word.
    if (*value == "yes") {
      dialogYes_ = true;
    } else if (*value != "no") {
      return Fail(error, "-dialog needs yes or no");
    }
  }
  return false;
}

// With captureEvery 4 and captureAt {10}, frames 4, 8 and 10 are captured and frame 9 is not.
// Without a capture folder, no frame is captured.
bool HeadlessWindowSettings::ShouldCapture(int frame) const {
  if (captureDir.empty() || frame < 1) return false;
  if (captureEvery > 0 && frame % captureEvery == 0) return true;
  return captureAt.count(frame) != 0;
}

// Copies only what the window uses; the client size, the log settings and the variable dump stay
// with the options.
HeadlessWindowSettings CHeadlessOptions::WindowSettings(FrameWriter writeFrame) const {
  HeadlessWindowSettings settings;
  settings.frameLimit = frameLimit_;
  settings.timeoutSeconds = timeoutSeconds_;
  settings.dialogYes = dialogYes_;
  settings.input = input_;
  settings.captureDir = captureDir_;
  settings.captureAt = captureAt_;
  settings.captureEvery = captureEvery_;
  settings.writeFrame = std::move(writeFrame);
  settings.statsPath = statsPath_;
  settings.statsEvery = statsEvery_;
  return settings;
}

}  // namespace sorbeth
