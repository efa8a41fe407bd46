#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/KeyCodes.h"
#include "platform/KeyStateTable.h"
#include "platform/Letterbox.h"
#include "platform/posix/Spawn.h"
#include "platform/sdl/ScancodeMap.h"
#include "platform/sdl/SdlGlContext.h"

namespace sorbeth {
namespace {

int VirtualKeyFromButton(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    case SDL_BUTTON_X1:
      return 5;
    case SDL_BUTTON_X2:
      return 6;
    default:
      return 0;
  }
}

class CSdlWindow : public IWindow {
 public:
  CSdlWindow() = default;
  ~CSdlWindow() override;

  bool IsKeyDown(int key) const override { return keys_.IsDown(key); }
  uint32_t PressCount(int key) const override { return keys_.PressCount(key); }
  bool IsForeground() const override;
  // X applies the desktop's button mapping before SDL sees the buttons: button 1 is the primary.
  bool ButtonsSwapped() const override { return false; }
  PixelPoint CursorPosition() const override;
  PixelSize ClientSize() const override;

  PixelSize DesktopSize() const override;
  PixelSize FrameSize(unsigned style) const override;
  bool Create(const WindowPlacement& placement, const std::string& titleUtf8) override;
  void Destroy() override;
  bool IsCreated() const override { return window_ != nullptr; }
  void SetPlacement(const WindowPlacement& placement) override;
  void SetClientSize(int width, int height) override {
    if (window_) SDL_SetWindowSize(window_, width, height);
  }
  void SetTitle(const std::string& titleUtf8) override;
  void SetFullScreen(bool fullScreen) override;
  bool IsFullScreen() const override;
  void Maximize() override;
  void Present(const FrameView& frame) override;
  void SetGlCapable(bool capable) override { glCapable_ = capable; }
  std::unique_ptr<IGlContext> CreateGlContext(const GlContextRequest& request,
                                              std::string& error) override;
  bool PollEvent(WindowEvent& event) override;
  bool IsCloseRequested() override;
  void EndFrame() override { ReapFinishedPrograms(); }
  MessageBoxAnswer ShowMessageBox(const std::string& textUtf8, const std::string& captionUtf8,
                                  MessageBoxButtons buttons, MessageBoxIcon icon) override;
  void OpenAddress(const std::string& address) override;
  void StartTextInput(int left, int top, int width, int height) override;
  void StopTextInput() override;
  bool IsTextInputActive() const override { return textInput_; }
  bool GetClipboardText(std::string& utf8) override;

 private:
  bool InitVideo() const;
  bool EnsureRenderer();
  bool EnsureTexture(int width, int height);
  void Translate(const SDL_Event& e);
  void TranslateWindowEvent(const SDL_WindowEvent& e);
  void TranslateKey(const SDL_KeyboardEvent& e);
  void ReleaseAllKeys();
  bool IsOurs(uint32_t windowId) const {
    return window_ != nullptr && windowId == SDL_GetWindowID(window_);
  }

  mutable bool videoReady_ = false;
  mutable bool videoFailureReported_ = false;
  SDL_Window* window_ = nullptr;
  bool glCapable_ = false;
  // The window and the OpenGL context made on it (CreateGlContext), shared with that context.
  std::shared_ptr<CSdlGlLink> glLink_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool textInput_ = false;
  CKeyStateTable keys_;
  std::array<bool, SDL_NUM_SCANCODES> scancodeDown_{};
  // One desktop event can become several window events (a key and its character, wheel notches).
  std::deque<WindowEvent> pending_;
};

// Set once a GL-capable window was made in this process.
bool glLoaded = false;

CSdlWindow::~CSdlWindow() {
  Destroy();
  // Once OpenGL is loaded, video stays up until the process ends: unloading Mesa's GLX client and
  // starting video again leaves later windows of the process unmapped (seen under Xvfb).
  if (!videoReady_ || glLoaded) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last SDL user also releases what SDL holds beside its subsystems (the D-Bus connection of
  // the input method).
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

namespace {

// SDL falls back to video drivers that show nothing (its off-screen and dummy ones) when it cannot
// reach a display server; a game that then runs in no window at all looks hung to the player. Such
// a driver counts only when the player named it in SDL_VIDEODRIVER.
bool ShowsNothing(const char* driver) {
  if (driver == nullptr) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked == nullptr || std::strstr(asked, driver) == nullptr;
}

// A display server that is busy or just starting can refuse a connection for a moment.
constexpr int kVideoAttempts = 8;
constexpr uint32_t kVideoRetryMs = 250;

}  // namespace

bool CSdlWindow::InitVideo() const {
  if (videoReady_) return true;
  // The click that brings the window to the front is a click of the game, as on other desktops.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Compositions longer than a few kana arrive whole (SDL_TEXTEDITING_EXT), not cut at 32 bytes.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  for (int attempt = 0; attempt < kVideoAttempts; ++attempt) {
    if (attempt > 0) SDL_Delay(kVideoRetryMs);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!ShowsNothing(driver)) {
      videoReady_ = true;
      return true;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("no display server answered (only SDL's \"%s\" driver, which shows nothing)",
                 driver ? driver : "?");
  }
  // Said once, whichever question about the desktop met it first.
  if (!videoFailureReported_) {
    std::fprintf(stderr, "sorbeth: no display for the game window: %s\n", SDL_GetError());
    videoFailureReported_ = true;
  }
  return false;
}

bool CSdlWindow::IsForeground() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

PixelPoint CSdlWindow::CursorPosition() const {
  if (!window_) return {};
  // Over the window, the position of its latest motion event. SDL's global position is a cache
  // that X11 refreshes only on raw input: a pointer warped by another program (xdotool mousemove)
  // sends the window a motion event but leaves the global position where it was until the next
  // button or XTest motion, so hover and drags would follow a stale place.
  if (SDL_GetMouseFocus() == window_) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return {x, y};
  }
  // The global position also places a pointer that is outside the window.
  int gx = 0, gy = 0, wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(window_, &wx, &wy);
  return {gx - wx, gy - wy};
}

PixelSize CSdlWindow::ClientSize() const {
  if (!window_) return {};
  PixelSize size;
  SDL_GetWindowSize(window_, &size.width, &size.height);
  return size;
}

PixelSize CSdlWindow::DesktopSize() const {
  if (!InitVideo()) return {};
  SDL_DisplayMode mode;
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return {};
  return {mode.w, mode.h};
}

PixelSize CSdlWindow::FrameSize(unsigned style) const {
  if ((style & kWindowPopup) || !window_) return {};
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return {};
  return {left + right, top + bottom};
}

bool CSdlWindow::Create(const WindowPlacement& placement, const std::string& titleUtf8) {
  Destroy();
  if (!InitVideo()) return true;
  uint32_t flags = 0;
  if (placement.style & kWindowPopup) flags |= SDL_WINDOW_BORDERLESS;
  if (placement.style & kWindowSizingFrame) flags |= SDL_WINDOW_RESIZABLE;
  // A machine without OpenGL still gets a window; its CreateGlContext then says why not.
  if (glCapable_) {
    glLoaded = true;
    window_ = SDL_CreateWindow(titleUtf8.c_str(), placement.x, placement.y, placement.clientWidth,
                               placement.clientHeight, flags | SDL_WINDOW_OPENGL);
  }
  if (!window_) {
    window_ = SDL_CreateWindow(titleUtf8.c_str(), placement.x, placement.y, placement.clientWidth,
                               placement.clientHeight, flags);
  }
  if (!window_) {
    std::fprintf(stderr, "sorbeth: cannot create the game window: %s\n", SDL_GetError());
    return true;
  }
  glLink_ = std::make_shared<CSdlGlLink>();
  glLink_->window = window_;
  // Made now for a window without OpenGL, because making it may re-create the window (for a
  // GL-capable one): later that would lose the window's events and its identity on the desktop.
  // A GL-capable window needs no re-creation; its renderer is made by the first Present, once it
  // is clear that no OpenGL context draws into it.
  if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL) && !EnsureRenderer()) {
    std::fprintf(stderr, "sorbeth: cannot draw into the game window: %s\n", SDL_GetError());
    Destroy();
    return true;
  }
  // SDL starts with text input on; the game asks for it only while a text field is open.
  SDL_StopTextInput();
  textInput_ = false;
  SDL_RaiseWindow(window_);
  return false;
}

void CSdlWindow::Destroy() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  // A context that outlives the window is released here and does nothing from now on.
  if (glLink_) {
    if (glLink_->context) SDL_GL_DeleteContext(glLink_->context);
    glLink_->context = nullptr;
    glLink_->window = nullptr;
    glLink_.reset();
  }
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  pending_.clear();
  ReleaseAllKeys();
}

void CSdlWindow::SetPlacement(const WindowPlacement& placement) {
  if (!window_) return;
  SDL_SetWindowBordered(window_, (placement.style & kWindowPopup) ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(window_, (placement.style & kWindowSizingFrame) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowSize(window_, placement.clientWidth, placement.clientHeight);
  SDL_SetWindowPosition(window_, placement.x, placement.y);
}

void CSdlWindow::SetTitle(const std::string& titleUtf8) {
  if (window_) SDL_SetWindowTitle(window_, titleUtf8.c_str());
}

void CSdlWindow::SetFullScreen(bool fullScreen) {
  if (!window_) return;
  SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!fullScreen && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED))
    SDL_RestoreWindow(window_);
}

bool CSdlWindow::IsFullScreen() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void CSdlWindow::Maximize() {
  if (window_) SDL_MaximizeWindow(window_);
}

bool CSdlWindow::EnsureRenderer() {
  if (renderer_) return true;
  if (!window_ || (glLink_ && glLink_->context)) return false;
  // The attributes of the engine's own context must not decide the kind of SDL's.
  SDL_GL_ResetAttributes();
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  return renderer_ != nullptr;
}

std::unique_ptr<IGlContext> CSdlWindow::CreateGlContext(const GlContextRequest& request,
                                                        std::string& error) {
  if (!window_) {
    error = "the window is not created";
  } else if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL)) {
    error = glCapable_ ? "the window could not be made with OpenGL"
                       : "the window was made without OpenGL";
  } else if (renderer_) {
    error = "the window already shows frames through SDL";
  } else if (glLink_->context) {
    error = "the window already has an OpenGL context";
  } else {
    return CreateSdlGlContext(glLink_, request, error);
  }
  return nullptr;
}

bool CSdlWindow::EnsureTexture(int width, int height) {
  if (texture_ && textureWidth_ == width && textureHeight_ == height) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  // XRGB8888 is stored B, G, R, X on this platform: the frame's layout, with its fourth byte
  // unused.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  textureWidth_ = texture_ ? width : 0;
  textureHeight_ = texture_ ? height : 0;
  return texture_ != nullptr;
}

void CSdlWindow::Present(const FrameView& frame) {
  if (!window_ || frame.Empty() || frame.pitch < frame.width * 4) return;
  if (!EnsureRenderer() || !EnsureTexture(frame.width, frame.height)) return;
  SDL_UpdateTexture(texture_, nullptr, frame.pixels, frame.pitch);
  PixelSize output;
  SDL_GetRendererOutputSize(renderer_, &output.width, &output.height);
  PixelRect r = LetterboxRect({frame.width, frame.height}, output);
  SDL_Rect target{r.x, r.y, r.width, r.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void CSdlWindow::ReleaseAllKeys() {
  keys_.Clear();
  scancodeDown_.fill(false);
}

bool CSdlWindow::PollEvent(WindowEvent& event) {
  SDL_Event e;
  while (pending_.empty() && window_ && SDL_PollEvent(&e)) Translate(e);
  if (pending_.empty()) return false;
  event = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

bool CSdlWindow::IsCloseRequested() {
  for (const WindowEvent& e : pending_) {
    if (e.type == WindowEventType::kClose) return true;
  }
  if (!window_) return false;
  SDL_PumpEvents();
  SDL_Event peeked[64];
  if (SDL_PeepEvents(peeked, 64, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
  const int count = SDL_PeepEvents(peeked, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; ++i) {
    if (peeked[i].window.event == SDL_WINDOWEVENT_CLOSE && IsOurs(peeked[i].window.windowID)) {
      return true;
    }
  }
  return false;
}

void CSdlWindow::Translate(const SDL_Event& e) {
  WindowEvent out;
  switch (e.type) {
    case SDL_QUIT:
      out.type = WindowEventType::kClose;
      pending_.push_back(out);
      break;
    case SDL_WINDOWEVENT:
      if (IsOurs(e.window.windowID)) TranslateWindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (IsOurs(e.key.windowID)) TranslateKey(e.key);
      break;
    case SDL_MOUSEMOTION:
      if (!IsOurs(e.motion.windowID)) break;
      out.type = WindowEventType::kMouseMove;
      out.x = e.motion.x;
      out.y = e.motion.y;
      pending_.push_back(out);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!IsOurs(e.button.windowID)) break;
      int key = VirtualKeyFromButton(e.button.button);
      if (key == 0) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down) {
        keys_.Press(key);
      } else {
        keys_.Release(key);
      }
      out.type = down ? WindowEventType::kMouseButtonDown : WindowEventType::kMouseButtonUp;
      out.key = key;
      out.x = e.button.x;
      out.y = e.button.y;
      pending_.push_back(out);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (!IsOurs(e.wheel.windowID)) break;
      int steps = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      PixelPoint at = CursorPosition();
      // One event per notch, as the desktop reports wheel steps of 120 each.
      for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
        out.type = WindowEventType::kMouseWheel;
        out.wheel = steps > 0 ? kWheelStep : -kWheelStep;
        out.x = at.x;
        out.y = at.y;
        pending_.push_back(out);
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (!IsOurs(e.text.windowID) || !textInput_) break;
      out.type = WindowEventType::kTextInput;
      out.text = e.text.text;
      pending_.push_back(out);
      break;
    case SDL_TEXTEDITING:
      if (!IsOurs(e.edit.windowID) || !textInput_) break;
      out.type = WindowEventType::kTextEditing;
      out.text = e.edit.text;
      out.cursor = e.edit.start;
      out.length = e.edit.length;
      pending_.push_back(out);
      break;
    case SDL_TEXTEDITING_EXT:
      // The text belongs to the event: it is freed whether the event is taken or not.
      if (IsOurs(e.editExt.windowID) && textInput_ && e.editExt.text) {
        out.type = WindowEventType::kTextEditing;
        out.text = e.editExt.text;
        out.cursor = e.editExt.start;
        out.length = e.editExt.length;
        pending_.push_back(out);
      }
      SDL_free(e.editExt.text);
      break;
    default:
      break;
  }
}

void CSdlWindow::TranslateWindowEvent(const SDL_WindowEvent& e) {
  WindowEvent out;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      out.type = WindowEventType::kClose;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.type = WindowEventType::kResize;
      out.width = e.data1;
      out.height = e.data2;
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_MINIMIZED: {
      PixelSize size = ClientSize();
      out.type = WindowEventType::kResize;
      out.width = size.width;
      out.height = size.height;
      out.sizeKind =
          e.event == SDL_WINDOWEVENT_MAXIMIZED ? ResizeKind::kMaximized : ResizeKind::kMinimized;
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      out.type = WindowEventType::kFocus;
      out.focused = e.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      // Releases that happen while another window has the focus never reach this one.
      if (!out.focused) ReleaseAllKeys();
      break;
    default:
      return;
  }
  pending_.push_back(out);
}

void CSdlWindow::TranslateKey(const SDL_KeyboardEvent& e) {
  int scancode = e.keysym.scancode;
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
  VirtualKeys keys = VirtualKeysFromScancode(scancode);
  bool down = e.type == SDL_KEYDOWN;
  if (down && !scancodeDown_[scancode]) {
    scancodeDown_[scancode] = true;
    keys_.Press(keys.code);
    keys_.Press(keys.sided);
  } else if (!down && scancodeDown_[scancode]) {
    scancodeDown_[scancode] = false;
    keys_.Release(keys.code);
    keys_.Release(keys.sided);
  }
  if (keys.code == 0) return;
  WindowEvent out;
  out.type = down ? WindowEventType::kKeyDown : WindowEventType::kKeyUp;
  out.key = keys.code;
  out.repeat = e.repeat != 0;
  out.alt = (e.keysym.mod & KMOD_ALT) != 0;
  pending_.push_back(out);
  int character = ControlCharacterForKey(keys.code);
  if (down && character != 0 && !out.alt) {
    WindowEvent typed;
    typed.type = WindowEventType::kChar;
    typed.key = character;
    pending_.push_back(typed);
  }
}

MessageBoxAnswer CSdlWindow::ShowMessageBox(const std::string& textUtf8,
                                            const std::string& captionUtf8,
                                            MessageBoxButtons buttons, MessageBoxIcon icon) {
  const bool yesNo = buttons == MessageBoxButtons::kYesNo;
  const SDL_MessageBoxButtonData okButton[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
  const SDL_MessageBoxButtonData yesNoButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
  SDL_MessageBoxData data{};
  data.flags = (icon == MessageBoxIcon::kError ? SDL_MESSAGEBOX_ERROR : 0) |
               SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.window = window_;
  data.title = captionUtf8.c_str();
  data.message = textUtf8.c_str();
  data.numbuttons = yesNo ? 2 : 1;
  data.buttons = yesNo ? yesNoButtons : okButton;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    // No display: the text still has to reach the player.
    if (captionUtf8.empty()) {
      std::fprintf(stderr, "%s\n", textUtf8.c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
    }
    return yesNo ? MessageBoxAnswer::kNo : MessageBoxAnswer::kOk;
  }
  if (!yesNo) return MessageBoxAnswer::kOk;
  return pressed == 1 ? MessageBoxAnswer::kYes : MessageBoxAnswer::kNo;
}

void CSdlWindow::OpenAddress(const std::string& address) {
  if (OpenAddressInBrowser(address)) std::fprintf(stderr, "sorbeth: cannot start xdg-open\n");
}

void CSdlWindow::StartTextInput(int left, int top, int width, int height) {
  SDL_Rect area{left, top, width, height};
  SDL_SetTextInputRect(&area);
  SDL_StartTextInput();
  textInput_ = true;
}

bool CSdlWindow::GetClipboardText(std::string& utf8) {
  utf8.clear();
  if (!InitVideo() || !SDL_HasClipboardText()) return true;
  char* text = SDL_GetClipboardText();
  if (!text) return true;
  utf8 = text;
  SDL_free(text);
  return utf8.empty();
}

void CSdlWindow::StopTextInput() {
  SDL_StopTextInput();
  textInput_ = false;
}

}  // namespace

std::unique_ptr<IWindow> CreateSdlWindow() {
  return std::make_unique<CSdlWindow>();
}

}  // namespace sorbeth
