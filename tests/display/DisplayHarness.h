// An engine whose screen is a real screen context with the software renderer, on a game in a
// temporary folder: scenario files and images are written there, pointer and button come from
// fakes, frames are stepped by hand and the back buffer is read back.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/TweenRegistry.h"
#include "app/Configuration.h"
#include "base/DynamicVariables.h"
#include "base/Log.h"
#include "display/MessageWindowTargets.h"
#include "display/ScreenContext.h"
#include "engine/EngineHarness.h"
#include "engine/Sorbeth.h"
#include "file/ArchiveTable.h"
#include "graphics/Png.h"
#include "graphics/Surface.h"
#include "support/ImageSupport.h"
#include "support/TestSupport.h"
#include "tags/display/ScreenModule.h"

namespace sorbeth::test {

class CTestWindow : public IRenderWindow {
 public:
  CTestWindow(int width, int height) : width(width), height(height) {}
  int GetClientWidth() const override { return width; }
  int GetClientHeight() const override { return height; }
  void PresentFrame(const ISurface&) override { ++presented; }
  int width, height;
  int presented = 0;
};

class CFakePointer : public IPointerInput {
 public:
  bool GetClientPointer(int& outX, int& outY) override {
    outX = x, outY = y;
    return !known;
  }
  int x = -1, y = -1;
  bool known = false;
};

// Message windows for the "~" names of the layer tags, answered by the test.
class CFakeMessageWindows : public IEngineModule, public IMessageWindowTargets {
 public:
  IDisplayObject* FindMessageWindow(const std::string& name) override {
    return find ? find(name) : nullptr;
  }
  CMessageWindowTweenTarget FindMessageWindowTweenTarget(const std::string& name) override {
    return findTweenTarget ? findTweenTarget(name) : CMessageWindowTweenTarget{};
  }
  std::function<IDisplayObject*(const std::string&)> find;
  std::function<CMessageWindowTweenTarget(const std::string&)> findTweenTarget;
};

struct CDisplayOptions {
  int windowWidth = 32;
  int windowHeight = 24;
  int logicalWidth = 32;
  int logicalHeight = 24;
  std::string extraIni;  // more lines of the [WINDOWS] section
  int debugMode = 1;
  // The window the screen draws for; the default test window has no OpenGL, so the software
  // renderer draws. `makeAccelerated` replaces the OpenGL renderer the configuration tries first.
  IRenderWindow* renderWindow = nullptr;
  std::function<CAcceleratedRenderer()> makeAccelerated;
};

class CDisplayHarness : public CGameFolderFixture {
 public:
  explicit CDisplayHarness(const Files& files, const CDisplayOptions& options = {})
      : CGameFolderFixture(files,
                           "CHARSET=UTF-8\nDEBUG_MODE=" + std::to_string(options.debugMode) +
                               "\nDEBUG_LEVEL=3\nWIDTH=" + std::to_string(options.logicalWidth) +
                               "\nHEIGHT=" + std::to_string(options.logicalHeight) + "\n" +
                               options.extraIni),
        window(options.windowWidth, options.windowHeight) {
    CScreenSetup setup = CScreenSetup::FromConfiguration(false);
    setup.window = options.renderWindow ? options.renderWindow : &window;
    if (options.makeAccelerated) setup.makeAccelerated = options.makeAccelerated;
    setup.keys = &keys;
    setup.pointer = &pointer;
    initFailed = screen.Init(setup);

    engine = std::make_unique<CSorbeth>(CEngineSetup::FromConfiguration(&host));
    AddStandardModules(*engine);
    engine->AddModule(std::make_unique<CFakeKeysModule>(keys));
    engine->AddModule(std::make_unique<CMessageLayersModule>(messages));
    engine->AddModule(std::make_unique<CScreenModule>(std::move(ownedScreen_)));
  }

  ~CDisplayHarness() override { engine.reset(); }

  // One frame `step` ms after the previous one: tweens, the engine's update, the draw.
  void Frame(uint32_t step = 16) {
    now += step;
    engine->RunFrame(now, true);
    keys.triggered.clear();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Points at (x, y) in client pixels and presses the primary button for one frame.
  void Click(int x, int y) {
    MoveTo(x, y);
    keys.triggered = {1};
    keys.down = {1};
    Frame();
    keys.down.clear();
    Frame();
  }
  void MoveTo(int x, int y) {
    pointer.x = x, pointer.y = y;
    pointer.known = true;
  }

  const ISurface& BackBuffer() { return screen.GetSoftwareRenderer()->GetBackBuffer(); }
  // The back buffer of the active renderer, read back.
  std::unique_ptr<CSurface> Capture() {
    auto frame = std::make_unique<CSurface>();
    screen.GetRenderer().CaptureScreen(*frame);
    return frame;
  }

  // The screen's own text effect sets and module (the engine owns them).
  CScreenModule& ScreenModule() { return *engine->Find<CScreenModule>(); }

 private:
  std::unique_ptr<CScreenContext> ownedScreen_ = std::make_unique<CScreenContext>();

 public:
  CTestWindow window;
  CFakeKeys keys;
  CFakePointer pointer;
  CFakeHost host;
  CRecordingMessageLayers messages;
  // Owned by the engine's screen module once the harness is built.
  CScreenContext& screen = *ownedScreen_;
  bool initFailed = false;
};

}  // namespace sorbeth::test
