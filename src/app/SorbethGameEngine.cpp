/*
 * Assembles the engine that the main window drives. Create builds the screen context first, giving
 * it the render window, the input sampler as keys and the pointer adapter. It then constructs the
 * interpreter with the host adapter and adds the modules, moving the screen context into the
 * screen module while keeping a raw pointer. The nested adapters forward the engine's requests to
 * the main window: message boxes, title, full screen, browser and close polling. Software frames
 * reach frame_ through the render window, and the UI module gets window events through a hook that
 * the destructor removes before the engine is released.
 */
#include "app/SorbethGameEngine.h"

#include "app/MainWindow.h"
#include "graphics/PlatformRenderWindow.h"
#include "graphics/Surface.h"
#include "platform/Input.h"
#include "platform/headless/HeadlessSound.h"
#include "platform/openal/AlSound.h"
#include "tags/anim/TweenModule.h"
#include "tags/backlog/BacklogModule.h"
#include "tags/display/ScreenModule.h"
#include "tags/engine/EngineTagsModule.h"
#include "tags/engine/InputModule.h"
#include "tags/lua/LuaModule.h"
#include "tags/net/NetModule.h"
#include "tags/sound/SoundModule.h"
#include "tags/text/MessageModule.h"
#include "tags/text/TextModule.h"
#include "tags/ui/UIModule.h"
#include "tags/video/VideoModule.h"

namespace sorbeth {

class CSorbethGameEngine::CHost : public IEngineHost {
 public:
  explicit CHost(CMainWindow& window) : window_(window) {}
  bool ShowMessageBox(const std::string& text, const std::string& caption, bool yesNo) override {
    MessageBoxAnswer answer = window_.Platform().ShowMessageBox(
        text, caption, yesNo ? MessageBoxButtons::kYesNo : MessageBoxButtons::kOk,
        MessageBoxIcon::kNone);
    // Only a Yes answer yields true.
    return answer == MessageBoxAnswer::kYes;
  }
  void SetTitle(const std::string& title) override { window_.Platform().SetTitle(title); }
  void ToggleFullScreen() override { window_.ToggleFullScreen(); }
  bool IsFullScreen() override { return window_.IsFullScreen(); }
  void OpenBrowser(const std::string& url) override { window_.Platform().OpenAddress(url); }
  // Each close seen through this poll is also reported to the main window before true is returned.
  bool IsCloseRequested() override {
    if (!window_.Platform().IsCloseRequested()) return false;
    window_.NoteCloseRequest();
    return true;
  }

 private:
  CMainWindow& window_;
};

class CSorbethGameEngine::CPointer : public IPointerInput {
 public:
  bool GetClientPointer(int& x, int& y) override {
    // The position comes from the shared input sampler, not from the window.
    PixelPoint p = CInput::Instance().Pointer();
    x = p.x;
    y = p.y;
    return false;
  }
};

// The software renderer hands its finished frame here, and the main window presents it after the
// frame; the hardware renderer draws into a context on the window and presents itself.
class CSorbethGameEngine::CRenderWindow : public CPlatformRenderWindow {
 public:
  CRenderWindow(CMainWindow& window, FrameView& frame)
      : CPlatformRenderWindow(window.Platform()), frame_(frame) {}
  // Stores a view of the surface in the engine's frame_, which Frame() hands to the main window.
  void PresentFrame(const ISurface& surface) override { frame_ = ViewOf(surface); }

 private:
  // The owning engine's frame_, rewritten on each presented frame.
  FrameView& frame_;
};

// The window's events reach the text input before the default processing.
class CSorbethGameEngine::CTextInputHook : public IWindowMessageHook {
 public:
  explicit CTextInputHook(CUIModule& ui) : ui_(ui) {}
  // The UI module's answer decides whether the event goes on; false consumes it.
  bool OnWindowMessage(const WindowEvent& event) override { return ui_.OnWindowMessage(event); }

 private:
  CUIModule& ui_;
};

// Only the adapters are built here; the screen and the interpreter come from Create, which passes
// these adapters to them.
CSorbethGameEngine::CSorbethGameEngine(CMainWindow& window)
    : window_(window),
      host_(std::make_unique<CHost>(window)),
      pointer_(std::make_unique<CPointer>()),
      renderWindow_(std::make_unique<CRenderWindow>(window, frame_)) {}

CSorbethGameEngine::~CSorbethGameEngine() {
  // Unhooked first, so the window cannot deliver an event to the UI module that the engine is
  // about to destroy.
  if (textInputHook_) window_.RemoveMessageHook(textInputHook_.get());
  // Released explicitly, while host_, pointer_ and renderWindow_, which the engine and screen were
  // given, still exist.
  engine_.reset();
}

void CSorbethGameEngine::Relayout() {
  // screen_ is set by a successful Create, so this is only valid on an engine that Create
  // returned.
  screen_->Relayout();
  if (ui_) ui_->Relayout();
}

std::unique_ptr<CSorbethGameEngine> CSorbethGameEngine::Create(CMainWindow& window, bool fsrSwitch,
                                                               const std::string& rendererSwitch,
                                                               SoundOutput sound,
                                                               std::string& error) {
  // new rather than make_unique, because the constructor is private.
  std::unique_ptr<CSorbethGameEngine> game(new CSorbethGameEngine(window));
  CInput& input = CInput::Instance();
  CScreenSetup setup = CScreenSetup::FromConfiguration(fsrSwitch, rendererSwitch);
  setup.window = game->renderWindow_.get();
  setup.keys = &input;
  setup.pointer = game->pointer_.get();
  auto screen = std::make_unique<CScreenContext>();
  // Init reports failure with true; the local screen and the half-built engine are then freed, and
  // the reason goes to the caller.
  if (screen->Init(setup)) {
    error = screen->GetLastError();
    return nullptr;
  }
  // Each mapping the screen reports is copied into the input sampler's pointer scale and offset.
  screen->SetPointerMappingCallback([](const CPointerMapping& mapping) {
    CInput::Instance().SetPointerScale(mapping.scale);
    CInput::Instance().SetPointerOffset(mapping.offsetX, mapping.offsetY);
  });
  // The raw pointer is taken before ownership moves into the screen module; it stays valid while
  // engine_ holds that module.
  game->screen_ = screen.get();

  // The modules, in the order the Parts build them; the pending tags come last.
  game->engine_ = std::make_unique<CSorbeth>(CEngineSetup::FromConfiguration(game->host_.get()));
  CSorbeth& engine = *game->engine_;
  engine.AddModule(std::make_unique<CEngineTagsModule>());
  engine.AddModule(std::make_unique<CTweenModule>());
  engine.AddModule(std::make_unique<CInputModule>(input));
  engine.AddModule(std::make_unique<CScreenModule>(std::move(screen)));
  // The sound and video modules share this one factory, built on whatever SharedClock() returns at
  // this point.
  std::shared_ptr<ISoundPlayerFactory> players;
  if (sound == SoundOutput::kSilent) {
    players = std::make_shared<CHeadlessSoundFactory>(SharedClock());
  } else {
    players = std::make_shared<CAlSoundFactory>(SharedClock());
  }
  engine.AddModule(std::make_unique<CSoundModule>(players));
  engine.AddModule(std::make_unique<CVideoModule>(players, CVideoSetup::FromConfiguration()));
  engine.AddModule(std::make_unique<CNetModule>(CNetSetup::FromConfiguration()));
  engine.AddModule(std::make_unique<CTextModule>());
  engine.AddModule(std::make_unique<CMessageModule>());
  engine.AddModule(std::make_unique<CBacklogModule>());
  auto ui = std::make_unique<CUIModule>(&window.Platform());
  game->ui_ = ui.get();
  // The hook and the raw pointer are taken before std::move hands the UI module to the engine;
  // registering now makes window events reach text input from here on.
  game->textInputHook_ = std::make_unique<CTextInputHook>(*ui);
  window.AddMessageHook(game->textInputHook_.get());
  engine.AddModule(std::move(ui));
  engine.AddModule(std::make_unique<CLuaModule>(&input));
  engine.AddModule(std::make_unique<CPendingTagsModule>());
  // On success the caller owns everything; screen_ and ui_ point into modules owned by engine_.
  return game;
}

}  // namespace sorbeth
