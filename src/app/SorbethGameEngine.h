// The engine as the main window drives it: the interpreter with its modules (the tweens, the
// input sampler, the screen, the sound and the tags), connected to the window, the input sampler
// and the pointer mapping.
#pragma once

#include <memory>
#include <string>

#include "app/GameEngine.h"
#include "display/ScreenContext.h"
#include "engine/Sorbeth.h"

namespace sorbeth {

class CMainWindow;
class CUIModule;

// Where the engine's sounds go: to the sound device (OpenAL), or nowhere, on the process clock
// (the headless runtime, whose clock is virtual).
enum class SoundOutput { kDevice, kSilent };

class CSorbethGameEngine : public IGameEngine {
 public:
  // Builds the screen for `window` and the interpreter on it, with the renderer chosen by the
  // "fsr" and "renderer" switches and system.ini; null when no renderer starts (the reason goes
  // to `error`).
  static std::unique_ptr<CSorbethGameEngine> Create(CMainWindow& window, bool fsrSwitch,
                                                    const std::string& rendererSwitch,
                                                    SoundOutput sound, std::string& error);
  ~CSorbethGameEngine() override;

  bool IsSoftwareRenderer() const override { return screen_->IsSoftware(); }
  bool Boot() override { return engine_->Boot(); }
  void RunFrame(uint32_t now, bool draw) override { engine_->RunFrame(now, draw); }
  FrameView Frame() const override { return frame_; }
  bool IsExit() const override { return engine_->State() == Exit; }
  bool IsSkipping() const override { return engine_->IsSkipping(); }
  void Quit() override { engine_->Quit(); }
  void Relayout() override;

  CSorbeth& Engine() { return *engine_; }
  CScreenContext& Screen() { return *screen_; }

 private:
  class CHost;
  class CPointer;
  class CRenderWindow;
  class CTextInputHook;

  explicit CSorbethGameEngine(CMainWindow& window);

  CMainWindow& window_;
  std::unique_ptr<CHost> host_;
  std::unique_ptr<CPointer> pointer_;
  std::unique_ptr<CRenderWindow> renderWindow_;
  std::unique_ptr<CTextInputHook> textInputHook_;
  FrameView frame_;
  std::unique_ptr<CSorbeth> engine_;
  // Owned by the engine's screen module.
  CScreenContext* screen_ = nullptr;
  // Owned by the engine: the UI controls and text input, which take the window's text events.
  CUIModule* ui_ = nullptr;
};

}  // namespace sorbeth
