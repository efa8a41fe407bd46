// Scenarios run by the engine: the input is a scenario (and a macro file) that an engine runs
// headless for a few frames, with the interpreter's tags, the tweens, the layer tree on a software
// screen, the message layers (without installed fonts), the backlog and silent sounds, under the
// interpreter's bounds (call depth, size of a value, size of the log). Lua, movies, the network and
// the controls are left out (their own targets and tests cover them). The window's close box is
// "pressed" throughout, so a frame whose commands never wait ends after a few thousand of them.
//
// Input: a mode byte (even Shift_JIS, odd UTF-8), then main.iet, then optionally the line "#macro"
// and macro.iet. The game folder holds the image "a.png" (16 x 16) and nothing else.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "FuzzInput.h"
#include "HeadlessDesktop.h"
#include "anim/TweenRegistry.h"
#include "app/Configuration.h"
#include "base/DynamicVariables.h"
#include "base/Log.h"
#include "display/ScreenContext.h"
#include "engine/Sorbeth.h"
#include "file/ArchiveTable.h"
#include "graphics/PngFile.h"
#include "platform/FontFinder.h"
#include "platform/headless/HeadlessSound.h"
#include "platform/headless/VirtualClock.h"
#include "script/ScriptCache.h"
#include "tags/anim/TweenModule.h"
#include "tags/backlog/BacklogModule.h"
#include "tags/display/ScreenModule.h"
#include "tags/engine/EngineTagsModule.h"
#include "tags/sound/SoundModule.h"
#include "tags/text/MessageModule.h"
#include "tags/text/TextModule.h"

using namespace sorbeth;

namespace {

constexpr int kFrames = 6;

// No desktop: boxes answer No, and the player is always closing the window.
class CClosingHost : public IEngineHost {
 public:
  bool ShowMessageBox(const std::string&, const std::string&, bool) override { return false; }
  void SetTitle(const std::string&) override {}
  void ToggleFullScreen() override {}
  void OpenBrowser(const std::string&) override {}
  bool IsCloseRequested() override { return true; }
};

class CNoPointer : public IPointerInput {
 public:
  bool GetClientPointer(int& x, int& y) override {
    x = y = -1;
    return true;
  }
};

// The game folder (a scratch folder, the working directory) and the configuration, made once.
void PrepareOnce() {
  static const bool prepared = [] {
    char folder[] = "/tmp/sorbeth-fuzz-scenario-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
    std::vector<uint8_t> pixels(16 * 16 * 4, 0x80);
    WritePngFile("a.png", 16, 16, 16 * 4, pixels.data());
    LoadConfiguration(
        "[WINDOWS]\nWIDTH=32\nHEIGHT=24\nCHARSET=UTF-8\nDEBUG_MODE=1\nDEBUG_LEVEL=3\n"
        "MAX_CALL_DEPTH=1000\nVARIABLE_MAX_SIZE=1048576\n");
    CDynamicVariables::Instance().SetString("GameDataPath", folder);
    CDynamicVariables::Instance().SetString("SaveDataPath", "/nonexistent-save-folder");
    return true;
  }();
  (void)prepared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  PrepareOnce();
  const std::vector<std::string_view> pieces =
      fuzz::SplitInput(fuzz::AsText(data + 1, size - 1), "\n#macro\n", 2);
  const std::string main(pieces[0]);
  const std::string macro(pieces.size() > 1 ? pieces[1] : std::string_view());

  // The log's lines go nowhere, but every one is formatted and bounded as in a game.
  static FILE* const sink = std::fopen("/dev/null", "w");
  CLog::Instance().SetConsole(sink);
  CLog::Instance().SetMaxSize(1 << 20);
  ClearArchiveCaches();
  {
    CClosingHost host;
    fuzz::CFixedWindow window(32, 24);
    CNoPointer pointer;
    fuzz::CNoKeys keys;
    CEngineSetup setup = CEngineSetup::FromConfiguration(&host);
    setup.encoding = data[0] % 2 == 0 ? kShiftJis : kUtf8;
    setup.watchAfter = std::chrono::milliseconds(0);
    CSorbeth engine(setup);
    engine.Scripts().SetReader([&](const std::string& name, std::string& bytes) {
      if (name == "main.iet") {
        bytes = main;
      } else if (name == "macro.iet" && pieces.size() > 1) {
        bytes = macro;
      } else {
        return true;
      }
      return false;
    });

    CScreenSetup screenSetup = CScreenSetup::FromConfiguration(true);
    screenSetup.window = &window;
    screenSetup.makeAccelerated = nullptr;
    screenSetup.keys = &keys;
    screenSetup.pointer = &pointer;
    auto screen = std::make_unique<CScreenContext>();
    fuzz::Require(!screen->Init(screenSetup), "the software screen starts");

    engine.AddModule(std::make_unique<CEngineTagsModule>());
    engine.AddModule(std::make_unique<CTweenModule>());
    engine.AddModule(std::make_unique<CScreenModule>(std::move(screen)));
    auto clock = std::make_shared<CVirtualClock>();
    engine.AddModule(
        std::make_unique<CSoundModule>(std::make_shared<CHeadlessSoundFactory>(clock)));
    engine.AddModule(std::make_unique<CTextModule>(std::make_shared<fuzz::CNoFonts>()));
    engine.AddModule(std::make_unique<CMessageModule>());
    engine.AddModule(std::make_unique<CBacklogModule>());
    engine.AddModule(std::make_unique<CPendingTagsModule>());
    if (!engine.Boot()) {
      for (int frame = 1; frame <= kFrames && engine.State() != Exit; ++frame) {
        engine.RunFrame(1000 + 16 * frame, true);
      }
      fuzz::Require(engine.CallStack().size() <= setup.maxCallDepth,
                    "the call stack stays within its limit");
    }
  }
  ReleaseTweens();
  CLog::Instance().Reset();
  return 0;
}
