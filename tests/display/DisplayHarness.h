// An engine whose screen is a real screen context with the software renderer, on a game in a
// temporary folder: scenario files and images are written there, pointer and button come from
// fakes, frames are stepped by hand and the back buffer is read back.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Configuration.h"
#include "app/DynamicVariables.h"
#include "app/Log.h"
#include "display/ScreenContext.h"
#include "display/TweenRegistry.h"
#include "engine/EngineHarness.h"
#include "engine/Sorbeth.h"
#include "file/ArchiveTable.h"
#include "graphics/Png.h"
#include "graphics/Surface.h"
#include "support/TestSupport.h"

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

// A surface of `bits` filled by `pixel(x, y)` (0xAARRGGBB, or the byte for PIXEL_A8).
template <class F>
std::unique_ptr<CSurface> MakeSurface(int width, int height, ISurface::PIXEL_BITS bits, F pixel) {
  auto s = std::make_unique<CSurface>();
  s->Init(width, height, bits, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = s->GetLine(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixel(x, y);
      if (bits == ISurface::PIXEL_A8) {
        row[x] = static_cast<uint8_t>(v);
      } else {
        for (int i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<uint8_t>(v >> (8 * i));
      }
    }
  }
  return s;
}

inline std::string EncodePng(const ISurface& surface) {
  CPng png;
  std::string bytes;
  png.Save(&surface, bytes, -1);
  return bytes;
}

struct CDisplayOptions {
  int windowWidth = 32;
  int windowHeight = 24;
  int logicalWidth = 32;
  int logicalHeight = 24;
  std::string extraIni;  // more lines of the [WINDOWS] section
  int debugMode = 1;
};

class CDisplayHarness {
 public:
  explicit CDisplayHarness(const Files& files, const CDisplayOptions& options = {})
      : window(options.windowWidth, options.windowHeight), cwd_(Prepare(files)) {
    CDynamicVariables::Shutdown();
    LoadConfiguration("[WINDOWS]\nCHARSET=UTF-8\nDEBUG_MODE=" + std::to_string(options.debugMode) +
                      "\nDEBUG_LEVEL=3\nWIDTH=" + std::to_string(options.logicalWidth) +
                      "\nHEIGHT=" + std::to_string(options.logicalHeight) + "\n" +
                      options.extraIni);
    CDynamicVariables& config = CDynamicVariables::Instance();
    config.SetString("GameDataPath", GameDir().string());
    config.SetString("SaveDataPath", SaveDir().string());
    ClearArchiveCaches();
    SetRootArchivePath("root.pfs");
    null_ = std::fopen("/dev/null", "w");
    CLog::Instance().SetConsole(null_);
    CLog::Instance().SetObserver([this](const std::string& line) { log.push_back(line); });

    CScreenSetup setup = CScreenSetup::FromConfiguration(false);
    setup.window = &window;
    setup.keys = &keys;
    setup.pointer = &pointer;
    initFailed = screen.Init(setup);

    CEngineServices services;
    services.host = &host;
    services.keys = &keys;
    services.messageLayers = &messages;
    services.screen = &screen;
    engine = std::make_unique<CSorbeth>(services);
  }

  ~CDisplayHarness() {
    engine.reset();
    ReleaseTweens();
    CLog::Instance().Reset();
    if (null_) std::fclose(null_);
    CDynamicVariables::Shutdown();
  }

  bool Boot() { return engine->Boot(); }

  // One frame `step` ms after the previous one: tweens, the engine's update, the draw.
  void Frame(uint32_t step = 16) {
    now += step;
    UpdateTweens(now);
    engine->FrameUpdate(now);
    screen.Draw();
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

  std::string Var(const std::string& name) {
    CVariant* v = engine->Variables().Find(name);
    return v ? v->GetString() : "<absent>";
  }
  bool Logged(const std::string& text) const {
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::filesystem::path GameDir() const { return dir_.Path() / "game"; }
  std::filesystem::path SaveDir() const { return dir_.Path() / "save"; }

  CTestWindow window;
  CFakeKeys keys;
  CFakePointer pointer;
  CFakeHost host;
  CRecordingMessageLayers messages;
  CScreenContext screen;
  bool initFailed = false;
  std::unique_ptr<CSorbeth> engine;
  std::vector<std::string> log;
  uint32_t now = 1000;

 private:
  std::filesystem::path Prepare(const Files& files) {
    std::filesystem::create_directories(dir_.Path() / "game");
    std::filesystem::create_directories(dir_.Path() / "save");
    for (const auto& [name, content] : files) WriteFileBytes(dir_.Path() / "game" / name, content);
    return dir_.Path() / "game";
  }

  CTempDir dir_;
  CWorkingDir cwd_;
  FILE* null_ = nullptr;
};

}  // namespace sorbeth::test

namespace sorbeth::test {

// "" when the two frames have the same size and the same B, G, R bytes (the fourth byte of a
// frame pixel is not part of the picture); otherwise the first difference, and both frames are
// written as `name`-actual.png / `name`-expected.png in the working folder.
inline std::string CompareFrames(const ISurface& actual, const ISurface& expected,
                                 const std::string& name) {
  auto fail = [&](const std::string& what) {
    WriteFileBytes(name + "-actual.png", EncodePng(actual));
    WriteFileBytes(name + "-expected.png", EncodePng(expected));
    return what;
  };
  if (actual.GetWidth() != expected.GetWidth() || actual.GetHeight() != expected.GetHeight())
    return fail("size differs");
  for (int y = 0; y < actual.GetHeight(); ++y) {
    const uint8_t* a = actual.GetLine(y);
    const uint8_t* e = expected.GetLine(y);
    for (int x = 0; x < actual.GetWidth(); ++x) {
      for (int i = 0; i < 3; ++i) {
        if (a[x * 4 + i] != e[x * 4 + i]) {
          return fail("pixel " + std::to_string(x) + "," + std::to_string(y) + " byte " +
                      std::to_string(i) + ": " + std::to_string(a[x * 4 + i]) + " instead of " +
                      std::to_string(e[x * 4 + i]));
        }
      }
    }
  }
  return "";
}

}  // namespace sorbeth::test
