// Game saves of a full scene: 100 image layers, a full page of text in IPA Gothic at 24 pixels,
// music and a looping effect, and 101 backlog pages as full as that one, on a 1280 x 720 screen
// with the software renderer. Saving writes the
// file through the atomic writer (flushed to the disk); loading goes up to the first frame drawn,
// in a running engine, as the `load` tag does it (boot, replay, flip, one frame).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "anim/TweenRegistry.h"
#include "app/Configuration.h"
#include "base/DynamicVariables.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "file/ArchiveTable.h"
#include "platform/headless/HeadlessSound.h"
#include "platform/headless/VirtualClock.h"
#include "sound/SoundFixtures.h"
#include "support/ImageSupport.h"
#include "tags/anim/TweenModule.h"
#include "tags/backlog/BacklogModule.h"
#include "tags/display/ScreenModule.h"
#include "tags/engine/EngineTagsModule.h"
#include "tags/sound/SoundModule.h"
#include "tags/text/MessageModule.h"
#include "tags/text/TextModule.h"
#include "text/BackLog.h"

namespace {

namespace fs = std::filesystem;
using namespace sorbeth;

// A window with a fixed 1280 x 720 client area that throws presented frames away.
class CWindow : public IRenderWindow {
 public:
  int GetClientWidth() const override { return 1280; }
  int GetClientHeight() const override { return 720; }
  void PresentFrame(const ISurface&) override {}
};

class CNoPointer : public IPointerInput {
 public:
  // Reports true and leaves the coordinates untouched.
  bool GetClientPointer(int&, int&) override { return true; }
};

class CNoKeys : public IKeyStates {
 public:
  // No key is ever triggered or held, so no input moves the scene on.
  bool IsTriggered(int) override { return false; }
  bool IsDown(int) override { return false; }
};

// A line of kana and kanji of `characters` characters.
std::string Line(int characters) {
  // The cycle has 30 three-byte characters, so Line(40) gives all 30 of them and then the first 10
  // again.
  static const std::string kCycle =
      "\u3042\u308b\u65e5\u306e\u66ae\u65b9\u306e\u4e8b\u3067\u3042\u308b\u3002\u4e00\u4eba\u306e"
      "\u4e0b\u4eba\u304c\u3001\u7f85\u751f\u9580\u306e\u4e0b\u3067\u96e8\u3084\u307f\u3092\u5f85";
  std::string text;
  for (int i = 0; i < characters; ++i) text += kCycle.substr((i % (kCycle.size() / 3)) * 3, 3);
  return text;
}

std::string SceneScript() {
  std::string script = "[lyc id=bg file=bg.png]\n";
  // Together with bg these 99 tiles make 100 layers. Tile i sits at left 120 × (i % 10) and top 60
  // × (i / 10): i = 37 gives left 840 and top 180.
  for (int i = 0; i < 99; ++i) {
    const std::string id = "bg.l" + std::to_string(i);
    script += "[lyc id=" + id + " file=tile.png][lyprop id=" + id +
              " left=" + std::to_string(12 * (i % 10) * 10) +
              " top=" + std::to_string(60 * (i / 10)) + " alpha=200]\n";
  }
  // The flip shows the layers; bgm plays and the rain effect loops.
  script += "[flip][splay file=bgm][seplay id=rain file=rain loop=1]\n";
  script += "[font face=IPAGothic size=24 left=40 top=20 width=960 height=640]\n";
  // 19 lines of 40 characters, the last with a ruby block and a font change.
  for (int i = 0; i < 18; ++i) script += Line(40) + "[rt]\n";
  script +=
      "[font color=0xFFD060]" + Line(30) + "[/font][ruby text=abc]" + Line(2) + "[/ruby]\n[stop]\n";
  return script;
}

class CSaveBenchGame {
 public:
  // All game files are written first. Then the folder is entered and the configuration is loaded,
  // and only then are the screen and engine built, because both read that configuration.
  CSaveBenchGame() {
    dir_ = fs::temp_directory_path() / ("sorbeth-save-bench-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "save");
    auto write = [&](const char* name, const std::string& bytes) {
      std::ofstream(dir_ / name, std::ios::binary) << bytes;
    };
    write("main.iet", SceneScript());
    write("bg.png",
          test::EncodeImage(*test::MakeImage(1280, 720, ISurface::PIXEL_X8R8G8B8, [](int x, int y) {
            return 0xFF000000u | (x * 255 / 1280) << 8 | y;
          })));
    write("tile.png",
          test::EncodeImage(*test::MakeImage(100, 50, ISurface::PIXEL_A8R8G8B8, [](int x, int y) {
            // Each tile pixel takes its alpha from 2 × x, so alpha runs from 0 to 198 across the
            // 100-pixel width, and its low byte from y.
            return static_cast<uint32_t>(x * 2) << 24 | y;
          })));
    write("bgm.wav", test::ToneWave(2000));
    write("rain.wav", test::ToneWave(200));
    previous_ = fs::current_path();
    fs::current_path(dir_);
    CDynamicVariables::Shutdown();
    // SAVEPATH and SaveDataPath both point at the save subfolder, which is where the benchmarks
    // later read save/bench.dat and save/autosave.dat.
    LoadConfiguration("[WINDOWS]\nCHARSET=UTF-8\nWIDTH=1280\nHEIGHT=720\nSAVEPATH=save\n");
    CDynamicVariables::Instance().SetString("GameDataPath", dir_.string());
    CDynamicVariables::Instance().SetString("SaveDataPath", (dir_ / "save").string());
    ClearArchiveCaches();

    CScreenSetup setup = CScreenSetup::FromConfiguration(true);
    // The screen keeps pointers to these members, so the engine must be destroyed before them; the
    // destructor resets it first.
    setup.window = &window_;
    setup.keys = &keys_;
    setup.pointer = &pointer_;
    auto screen = std::make_unique<CScreenContext>();
    failed_ = screen->Init(setup);
    engine = std::make_unique<CSorbeth>(CEngineSetup::FromConfiguration());
    engine->AddModule(std::make_unique<CEngineTagsModule>());
    engine->AddModule(std::make_unique<CTweenModule>());
    engine->AddModule(std::make_unique<CScreenModule>(std::move(screen)));
    engine->AddModule(std::make_unique<CSoundModule>(
        std::make_shared<CHeadlessSoundFactory>(std::make_shared<CVirtualClock>())));
    engine->AddModule(std::make_unique<CTextModule>());
    engine->AddModule(std::make_unique<CMessageModule>());
    auto backlog = std::make_unique<CBacklogModule>();
    backlog_ = backlog.get();
    engine->AddModule(std::move(backlog));
    // The || short-circuits: Boot is never called when the screen's Init already reported failure.
    failed_ = failed_ || engine->Boot();
    // Three frames at 16 ms steps run the script to its stop and leave the page recorded.
    for (int i = 0; i < 3 && !failed_; ++i) Frame();
    // 101 pages, each the page on the screen with its styles.
    const auto& page = engine->SaveData().PageRecords()[""];
    CBackLog::FontStack fonts(2);
    // The same page is added kMaxPages times, so the backlog is full, as the file's header
    // describes.
    for (size_t i = 0; i < CBackLog::kMaxPages; ++i)
      backlog_->Backlog().AddPage(fonts, page, true, "");
    failed_ =
        failed_ || page.size() < 40 || backlog_->Backlog().GetPageCount() != CBackLog::kMaxPages;
  }
  ~CSaveBenchGame() {
    // Teardown goes in this order: the engine, then the registered tweens, then leaving the
    // folder, then removing it.
    engine.reset();
    ReleaseTweens();
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // Also requires the engine to be Stopped, that is, the script reached its final stop.
  bool Failed() const { return failed_ || engine->State() != Stopped; }
  size_t BacklogPages() const { return backlog_->Backlog().GetPageCount(); }
  // Each frame moves the virtual time on by 16 ms, starting from 1000, so the first frame runs at
  // 1016.
  void Frame() { engine->RunFrame(now_ += 16, true); }

  std::unique_ptr<CSorbeth> engine;

 private:
  fs::path dir_, previous_;
  CBacklogModule* backlog_ = nullptr;
  CWindow window_;
  CNoPointer pointer_;
  CNoKeys keys_;
  uint32_t now_ = 1000;
  bool failed_ = false;
};

void BM_SaveGame(benchmark::State& state) {
  CSaveBenchGame game;
  if (game.Failed()) return state.SkipWithError("the scene did not build");
  for (auto _ : state) {
    // A true result from SaveGame means the save failed. The second argument true keeps the
    // backlog pages in the file, like backlog=1 below.
    if (game.engine->SaveData().SaveGame("bench.dat", true)) {
      return state.SkipWithError("the save was not written");
    }
  }
  // The size of the last save written, which matches every save of the loop since the scene does
  // not change.
  state.counters["bytes"] = static_cast<double>(fs::file_size("save/bench.dat"));
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

// The automatic save at a click wait, with the backlog's 101 pages (1), as it is written, and
// without them (0), as it was written before loads of it kept the backlog.
void BM_AutosaveAtClickWait(benchmark::State& state) {
  CSaveBenchGame game;
  if (game.Failed()) return state.SkipWithError("the scene did not build");
  for (auto _ : state) {
    // The argument 0 or 1 picks whether the backlog pages go into the autosave.
    if (game.engine->SaveData().SaveGame(CSaveData::kAutosaveFile, state.range(0) != 0)) {
      return state.SkipWithError("the save was not written");
    }
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size("save/autosave.dat"));
}
BENCHMARK(BM_AutosaveAtClickWait)->ArgName("backlog")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadGameToFirstFrame(benchmark::State& state) {
  CSaveBenchGame game;
  // The save is written once before the loop, so every iteration loads the same file.
  if (game.Failed() || game.engine->SaveData().SaveGame("bench.dat", true)) {
    return state.SkipWithError("the scene did not build");
  }
  for (auto _ : state) {
    // Each iteration loads, flips the screen and runs one frame, the path to the first drawn
    // frame.
    if (game.engine->SaveData().LoadFile("bench.dat")) {
      return state.SkipWithError("the save did not load");
    }
    game.engine->Screen()->Flip();
    game.Frame();
  }
  // After the loop the game must again be Stopped with a full backlog, which shows the load
  // restored both the script position and the pages.
  if (game.engine->State() != Stopped || game.BacklogPages() != CBackLog::kMaxPages) {
    state.SkipWithError("the loaded game is not where it was");
  }
}
BENCHMARK(BM_LoadGameToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
