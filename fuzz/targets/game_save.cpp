// Game saves: the input is the record of a game save ('S'), loaded the way `load` loads it into a
// headless engine with the interpreter's tags, the tweens, a small screen (software renderer, no
// image files), the sounds (silent, on a virtual clock), the message layers (without installed
// fonts) and the backlog, so that the modules check and read their keys and replay the pages, the
// layers and the sounds the record names.
//
// Promises: a refused file changes nothing in the running game; an accepted one leaves the
// restoring state; either way the game then runs two frames and saves, and what it saves loads.
#include <cstdio>
#include "FuzzInput.h"
#include "HeadlessDesktop.h"

#include "anim/TweenRegistry.h"
#include "base/BinaryStream.h"
#include "base/Log.h"
#include "display/ScreenContext.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "graphics/GraphicRenderer.h"
#include "platform/FontFinder.h"
#include "platform/KeyStates.h"
#include "platform/headless/HeadlessSound.h"
#include "platform/headless/VirtualClock.h"
#include "script/SorbethVariables.h"
#include "tags/anim/TweenModule.h"
#include "tags/backlog/BacklogModule.h"
#include "tags/display/ScreenModule.h"
#include "tags/engine/EngineTagsModule.h"
#include "tags/sound/SoundModule.h"
#include "tags/text/MessageModule.h"
#include "tags/text/TextModule.h"

using namespace sorbeth;

namespace {

class CNoPointer : public IPointerInput {
 public:
  bool GetClientPointer(int&, int&) override { return true; }
};

std::unique_ptr<CScreenContext> SmallScreen(IRenderWindow& window, IKeyStates& keys,
                                            IPointerInput& pointer) {
  CScreenSetup setup;
  setup.window = &window;
  setup.forceSoftware = true;
  setup.forceReason = "fuzzing";
  setup.keys = &keys;
  setup.pointer = &pointer;
  setup.logicalWidth = 64;
  setup.logicalHeight = 48;
  auto screen = std::make_unique<CScreenContext>();
  fuzz::Require(!screen->Init(setup), "the software renderer initialises");
  return screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file = "BOWS";
  CBinaryStream version;
  version.WriteInt(CSaveData::kVersion);
  file += version.View();
  file += fuzz::AsText(data, size);
  // A save may turn the debug log on; its lines go nowhere.
  static FILE* const sink = std::fopen("/dev/null", "w");
  CLog::Instance().SetConsole(sink);
  {
    fuzz::CFixedWindow window(64, 48);
    fuzz::CNoKeys keys;
    CNoPointer pointer;
    CEngineSetup setup;
    setup.saveDataPath = "/nonexistent-save-folder";
    CSorbeth engine(setup);
    engine.AddModule(std::make_unique<CEngineTagsModule>());
    engine.AddModule(std::make_unique<CTweenModule>());
    engine.AddModule(std::make_unique<CScreenModule>(SmallScreen(window, keys, pointer)));
    auto clock = std::make_shared<CVirtualClock>();
    engine.AddModule(
        std::make_unique<CSoundModule>(std::make_shared<CHeadlessSoundFactory>(clock)));
    engine.AddModule(std::make_unique<CTextModule>(std::make_shared<fuzz::CNoFonts>()));
    engine.AddModule(std::make_unique<CMessageModule>());
    engine.AddModule(std::make_unique<CBacklogModule>());
    engine.Boot();
    engine.RunFrame(1000, true);
    engine.Variables().SetInt("fuzz.marker", 1);
    const std::string file0 = engine.Caret().file;
    const uint32_t index0 = engine.Caret().index;
    const int state0 = engine.State();

    if (engine.SaveData().LoadBytes(file, CSaveData::kKindGame)) {
      fuzz::Require(engine.Variables().GetInt("fuzz.marker") == 1 &&
                        engine.Caret().file == file0 && engine.Caret().index == index0 &&
                        engine.State() == state0,
                    "a refused save changes nothing");
    } else {
      fuzz::Require(engine.State() != Restoring, "loading leaves the restoring state");
    }
    engine.RunFrame(1016, true);
    engine.RunFrame(1032, true);
    const std::string saved = engine.SaveData().GameSaveBytes(true);
    fuzz::Require(!engine.SaveData().LoadBytes(saved, CSaveData::kKindGame),
                  "a save the engine writes loads");
    engine.RunFrame(1048, true);
  }
  ReleaseTweens();
  CLog::Instance().Reset();
  return 0;
}
