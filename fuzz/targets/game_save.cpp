// Game saves: the input is the record of a game save ('S'), loaded the way `load` loads it into an
// engine with the interpreter's tags, the tweens, the sounds (silent, on a virtual clock) and the
// message layers (without installed fonts), so that the modules read their keys and replay the
// pages and sounds the record names. Two frames then run from the loaded cursor.
#include <cstdio>
#include "FuzzInput.h"

#include "anim/TweenRegistry.h"
#include "base/BinaryStream.h"
#include "base/Log.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "platform/FontFinder.h"
#include "platform/headless/HeadlessSound.h"
#include "platform/headless/VirtualClock.h"
#include "tags/anim/TweenModule.h"
#include "tags/engine/EngineTagsModule.h"
#include "tags/sound/SoundModule.h"
#include "tags/text/MessageModule.h"
#include "tags/text/TextModule.h"

using namespace sorbeth;

namespace {

class CNoFonts : public IFontFinder {
 public:
  bool FindFamily(const std::string&, bool, bool, CInstalledFace&) override { return true; }
  bool FindJapanese(bool, bool, bool, CInstalledFace&) override { return true; }
  bool FindForCharacter(char32_t, CInstalledFace&) override { return true; }
};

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
    CEngineSetup setup;
    setup.saveDataPath = "/nonexistent-save-folder";
    CSorbeth engine(setup);
    engine.AddModule(std::make_unique<CEngineTagsModule>());
    engine.AddModule(std::make_unique<CTweenModule>());
    auto clock = std::make_shared<CVirtualClock>();
    engine.AddModule(
        std::make_unique<CSoundModule>(std::make_shared<CHeadlessSoundFactory>(clock)));
    engine.AddModule(std::make_unique<CTextModule>(std::make_shared<CNoFonts>()));
    engine.AddModule(std::make_unique<CMessageModule>());
    engine.Boot();
    fuzz::Require(!engine.SaveData().LoadBytes(file, CSaveData::kKindGame),
                  "a game save with a good header loads");
    fuzz::Require(engine.State() != Restoring, "loading leaves the restoring state");
    engine.RunFrame(1016, true);
    engine.RunFrame(1032, true);
  }
  ReleaseTweens();
  CLog::Instance().Reset();
  return 0;
}
