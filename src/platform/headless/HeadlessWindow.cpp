/*
 * Runs the game's window with no display: events come from a queue that the input script fills one
 * frame ahead. Each processed event also updates the cursor, the held keys and the client size,
 * and each finished frame advances a shared virtual clock by one millisecond. PollEvent and
 * IsCloseRequested read the script through the same index, nextScripted_, which only PollEvent
 * moves forward. EndFrame numbers frames from 1, saves captures and statistics for that frame,
 * then queues the close once the frame limit is reached; a real-time timeout instead pushes a
 * close to the front of the queue. Message boxes and addresses are answered or reported at once
 * through Report.
 */
#include "platform/headless/HeadlessWindow.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/posix/ProcessStats.h"

namespace sorbeth {

CHeadlessWindow::CHeadlessWindow(std::shared_ptr<CVirtualClock> clock,
                                 HeadlessWindowSettings settings)
    : clock_(std::move(clock)), settings_(std::move(settings)) {}

PixelSize CHeadlessWindow::FrameSize(unsigned style) const {
  return (style & kWindowPopup) ? PixelSize{} : frameSize_;
}

// Returns true for failure: a client width or height of 0 or less leaves the window uncreated,
// since Destroy has already run.
bool CHeadlessWindow::Create(const WindowPlacement& placement, const std::string& titleUtf8) {
  Destroy();
  if (placement.clientWidth <= 0 || placement.clientHeight <= 0) return true;
  created_ = true;
  placement_ = placement;
  client_ = {placement.clientWidth, placement.clientHeight};
  title_ = titleUtf8;
  return false;
}

// Frames done, the script position and the limit and timeout flags are kept, so a re-created
// window goes on from where the run was.
void CHeadlessWindow::Destroy() {
  created_ = false;
  fullScreen_ = false;
  queue_.clear();
  keys_.Clear();
  held_.fill(false);
}

void CHeadlessWindow::Resize(PixelSize client, ResizeKind kind) {
  client_ = client;
  WindowEvent e;
  e.type = WindowEventType::kResize;
  e.width = client.width;
  e.height = client.height;
  e.sizeKind = kind;
  queue_.push_back(e);
}

// Queues a resize event only when the client size actually changes; a move alone is just stored.
void CHeadlessWindow::SetPlacement(const WindowPlacement& placement) {
  if (!created_) return;
  placement_ = placement;
  PixelSize client{placement.clientWidth, placement.clientHeight};
  if (client != client_) Resize(client, ResizeKind::kRestored);
}

void CHeadlessWindow::SetClientSize(int width, int height) {
  if (!created_ || width <= 0 || height <= 0) return;
  placement_.clientWidth = width;
  placement_.clientHeight = height;
  if (PixelSize{width, height} != client_) Resize({width, height}, ResizeKind::kRestored);
}

// The windowed client size is saved on entering full screen and restored on leaving it. A repeated
// call with the same value changes nothing.
void CHeadlessWindow::SetFullScreen(bool fullScreen) {
  if (!created_ || fullScreen == fullScreen_) return;
  fullScreen_ = fullScreen;
  if (fullScreen) {
    windowedClient_ = client_;
    Resize(settings_.desktop, ResizeKind::kRestored);
  } else {
    Resize(windowedClient_, ResizeKind::kRestored);
  }
}

void CHeadlessWindow::Maximize() {
  if (created_) Resize(settings_.desktop, ResizeKind::kMaximized);
}

// Rows are copied packed at width * 4 bytes, dropping any padding the source pitch has beyond
// that; a pitch below a packed row is not copied.
void CHeadlessWindow::Present(const FrameView& frame) {
  if (!created_ || frame.Empty() || frame.pitch < frame.width * 4) return;
  const size_t row = static_cast<size_t>(frame.width) * 4;
  lastFrame_.resize(row * frame.height);
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(lastFrame_.data() + row * y, frame.pixels + static_cast<size_t>(frame.pitch) * y,
                row);
  lastFrameSize_ = {frame.width, frame.height};
}

// Besides answering, this starts the timeout close the first time the timeout has passed, putting
// it first in the queue so it is seen before any waiting input.
bool CHeadlessWindow::IsCloseRequested() {
  if (!created_) return false;
  if (settings_.timeoutSeconds > 0 && !timedOut_ &&
      std::chrono::steady_clock::now() - started_ >=
          std::chrono::seconds(settings_.timeoutSeconds)) {
    timedOut_ = true;
    WindowEvent close;
    close.type = WindowEventType::kClose;
    queue_.push_front(close);
  }
  for (const WindowEvent& e : queue_) {
    if (e.type == WindowEventType::kClose) return true;
  }
  // The script's close for the coming frame is the player's.
  const auto& script = settings_.input;
  // Looks at the coming frame's scripted events without consuming them, so a scripted close is
  // reported before PollEvent has delivered it.
  for (size_t i = nextScripted_; i < script.size() && script[i].frame <= frames_ + 1; ++i) {
    if (script[i].event.type == WindowEventType::kClose) return true;
  }
  return false;
}

// The call above is made for its effect of starting the timeout close. Script events are taken
// only when the queue is empty, so queued events such as resizes and typed characters go out
// before the next scripted ones.
bool CHeadlessWindow::PollEvent(WindowEvent& event) {
  if (!created_) return false;
  IsCloseRequested();  // the real-time limit closes the window like its close box
  if (queue_.empty()) {
    // The script's events for the coming frame (and any earlier ones still waiting).
    const auto& script = settings_.input;
    // After 4 frames, events marked for frames up to 5 are taken; an event marked for an earlier
    // frame that is still waiting goes out now.
    while (nextScripted_ < script.size() && script[nextScripted_].frame <= frames_ + 1)
      queue_.push_back(script[nextScripted_++].event);
  }
  if (queue_.empty()) return false;
  event = std::move(queue_.front());
  queue_.pop_front();
  Apply(event);
  return true;
}

// Folds an event into the window's state as the desktop does when it delivers it.
void CHeadlessWindow::Apply(WindowEvent& event) {
  switch (event.type) {
    case WindowEventType::kMouseWheel:
      // A wheel event takes the cursor's last position, whatever position the script gave it.
      event.x = cursor_.x;
      event.y = cursor_.y;
      break;
    case WindowEventType::kMouseMove:
      cursor_ = {event.x, event.y};
      break;
    case WindowEventType::kMouseButtonDown:
    case WindowEventType::kKeyDown:
      if (event.type == WindowEventType::kMouseButtonDown) cursor_ = {event.x, event.y};
      // held_ keeps a second key-down of a key that is already down from counting as another
      // press; keys outside 1 to kKeyCount - 1 change no key state.
      if (event.key > 0 && event.key < CKeyStateTable::kKeyCount && !held_[event.key]) {
        held_[event.key] = true;
        keys_.Press(event.key);
      }
      if (event.type == WindowEventType::kKeyDown) {
        // The alt flag is whether key 18 is down, taken after this press has been recorded.
        event.alt = keys_.IsDown(18);
        int character = ControlCharacterForKey(event.key);
        if (character != 0 && !event.alt) {
          WindowEvent typed;
          typed.type = WindowEventType::kChar;
          typed.key = character;
          // Put at the front so the character follows its key-down directly, ahead of any events
          // already waiting.
          queue_.push_front(typed);
        }
      }
      break;
    case WindowEventType::kMouseButtonUp:
    case WindowEventType::kKeyUp:
      if (event.type == WindowEventType::kMouseButtonUp) cursor_ = {event.x, event.y};
      if (event.key > 0 && event.key < CKeyStateTable::kKeyCount && held_[event.key]) {
        held_[event.key] = false;
        keys_.Release(event.key);
      }
      if (event.type == WindowEventType::kKeyUp) event.alt = keys_.IsDown(18);
      break;
    case WindowEventType::kResize:
      // A scripted resize is the player's: the client area takes the new size.
      if (event.width > 0 && event.height > 0) client_ = {event.width, event.height};
      break;
    case WindowEventType::kFocus:
      foreground_ = event.focused;
      // Losing the focus forgets every held key, so no key-up is expected for keys pressed before.
      if (!foreground_) {
        keys_.Clear();
        held_.fill(false);
      }
      break;
    default:
      break;
  }
}

// The order matters: the frame number goes up first, so the first frame captured or logged is 1;
// the clock then advances by one millisecond; with a limit of 3, the close is queued at the end of
// the third frame.
void CHeadlessWindow::EndFrame() {
  ++frames_;
  if (settings_.ShouldCapture(frames_)) Capture();
  if (!settings_.statsPath.empty() && settings_.statsEvery > 0 &&
      frames_ % settings_.statsEvery == 0) {
    WriteStats();
  }
  if (clock_) clock_->Advance(1);
  if (settings_.frameLimit > 0 && frames_ >= settings_.frameLimit && !limitReached_) {
    limitReached_ = true;
    WindowEvent close;
    close.type = WindowEventType::kClose;
    queue_.push_back(close);
  }
}

void CHeadlessWindow::Capture() {
  char name[32];
  std::snprintf(name, sizeof(name), "frame-%06d.png", frames_);
  std::filesystem::path path = std::filesystem::path(settings_.captureDir) / name;
  // The capture fails when nothing has been presented yet, when no writer is set, or when the
  // writer returns true. Each failure is counted and reported, and the run goes on.
  bool failed = lastFrame_.empty() || !settings_.writeFrame;
  if (!failed) {
    std::error_code ec;
    std::filesystem::create_directories(settings_.captureDir, ec);
    failed = settings_.writeFrame(path.string(), lastFrameSize_.width, lastFrameSize_.height,
                                  lastFrameSize_.width * 4, lastFrame_.data());
  }
  if (failed) {
    ++captureFailures_;
    std::fprintf(stderr, "sorbeth: cannot capture frame %d to %s%s\n", frames_,
                 path.string().c_str(), lastFrame_.empty() ? " (nothing presented yet)" : "");
  }
}

void CHeadlessWindow::WriteStats() {
  // Opened at the first line and kept open, so that every line counts the same descriptors.
  if (!stats_) stats_.reset(std::fopen(settings_.statsPath.c_str(), "w"));
  if (!stats_) {
    std::fprintf(stderr, "sorbeth: cannot write %s\n", settings_.statsPath.c_str());
    settings_.statsPath.clear();
    return;
  }
  std::fprintf(stats_.get(), "%d %lld %d\n", frames_, static_cast<long long>(ResidentMemoryBytes()),
               OpenDescriptorCount());
  std::fflush(stats_.get());
}

void CHeadlessWindow::Report(const std::string& line) const {
  if (settings_.report) {
    settings_.report(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

MessageBoxAnswer CHeadlessWindow::ShowMessageBox(const std::string& textUtf8,
                                                 const std::string& captionUtf8,
                                                 MessageBoxButtons buttons, MessageBoxIcon) {
  // Only a Yes/No box takes the -dialog answer; every other kind of box gets OK.
  MessageBoxAnswer answer = MessageBoxAnswer::kOk;
  if (buttons == MessageBoxButtons::kYesNo)
    answer = settings_.dialogYes ? MessageBoxAnswer::kYes : MessageBoxAnswer::kNo;
  const char* answerText = answer == MessageBoxAnswer::kOk    ? "OK"
                           : answer == MessageBoxAnswer::kYes ? "Yes"
                                                              : "No";
  Report("message box [" + captionUtf8 + "] " + textUtf8 + " -> " + answerText);
  return answer;
}

void CHeadlessWindow::OpenAddress(const std::string& address) {
  Report("open address (not opened without a display): " + address);
}

// Only records the state and the area; no text events follow from it.
void CHeadlessWindow::StartTextInput(int left, int top, int width, int height) {
  textInput_ = true;
  textInputArea_ = {left, top, width, height};
}

}  // namespace sorbeth
