// Game saves in whole games run headless: a scene saved in the middle of a macro call comes back in
// a fresh run with the same frame, variables, call stack and sounds; a save made during a timed
// wait resumes after it.
#include <gtest/gtest.h>

#include <filesystem>

#include "E2eSupport.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "sound/SoundFixtures.h"
#include "support/ImageSupport.h"
#include "support/SceneImages.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<CSurface> Captured(const fs::path& folder, int frame) {
  char name[32];
  std::snprintf(name, sizeof(name), "frame-%06d.png", frame);
  return LoadImage(folder / name);
}

// The first run builds the scene and saves inside the macro `scene`, then waits for a click; the
// second run (g.phase is 1 by then) loads that save in its first frame.
TEST(GameSave, ASceneSavedInAMacroComesBackInAFreshRun) {
  const std::string main =
      "[if estimate=\"$g.phase == 1\"][load file=slot1.dat][/if]\n"
      "[scetween mode=add type=in param=alpha diff=255 msec=0 delay=20]\n"
      "[lyc id=bg file=bg.png][lyc id=fg file=fg.png]\n"
      "[lyc id=sq file=red.png][lyprop id=sq left=100 top=20 alpha=160]\n"
      "[flip]\n"
      "[lytween id=fg param=left from=10 to=40 msec=100]\n"
      "[splay file=bgm][seplay id=rain file=rain loop=1]\n"
      "[var name=x data=42]\n"
      "[font left=4 top=50 width=150 height=68 size=12 color=0xFFFFFF]\n"
      "[scene who=Alice]\n"
      "[var name=returned data=1]\n"
      "[var name=snd system=get_sound_info]\n"
      "[stop]\n";
  const std::string macro =
      "*scene\n"
      "\\Saved [font size=16 color=0xFFD060]scene[/font] [ruby text=abc]XY[/ruby] end\n"
      "[save file=slot1.dat]\n"
      "[var name=g.phase data=1]\n"
      "[@]\n"
      "[var name=seen data=$who]\n"
      "[return]\n";
  CE2eGame game(
      {{"system.ini", "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nCHARSET=UTF-8\nSAVEPATH=save\n"},
       {"main.iet", main},
       {"macro.iet", macro},
       {"bg.png", EncodeImage(*MakeImage(160, 120, ISurface::PIXEL_X8R8G8B8, scene::Background))},
       {"fg.png", EncodeImage(*MakeImage(10, 8, ISurface::PIXEL_A8R8G8B8, scene::Foreground))},
       {"red.png", EncodeImage(*MakeImage(6, 6, ISurface::PIXEL_X8R8G8B8,
                                          [](int, int) { return 0xFFFF0000u; }))},
       {"bgm.wav", ToneWave(3000)},
       {"rain.wav", ToneWave(200)}});
  const fs::path frames = game.Folder() / "frames";
  fs::create_directories(frames);

  // Frame 60: the tween is over, the text has appeared, the game waits for the click.
  GameRun saved = game.Run({"-frames", "60", "-capture", frames.string(), "-capture-at", "60"});
  ASSERT_EQ(saved.status, 0) << saved.output;
  ASSERT_TRUE(fs::exists(game.Folder() / "save" / "slot1.dat"));
  auto atSave = Captured(frames, 60);
  ASSERT_NE(atSave, nullptr);
  // The text is on the frame: the message area is not the background alone.
  int text = 0;
  for (int y = 50; y < 118; ++y) {
    const uint8_t* line = atSave->GetLine(y);
    for (int x = 4; x < 154; ++x) {
      const uint32_t pixel = line[x * 4] | line[x * 4 + 1] << 8 | line[x * 4 + 2] << 16;
      text += pixel != (scene::Background(x, y) & 0xFFFFFFu);
    }
  }
  EXPECT_GT(text, 100);
  fs::remove(frames / "frame-000060.png");

  // The fresh run loads in frame 1 and shows the same frame; a click at frame 20 goes on after the
  // click wait, inside the macro, and returns from it.
  GameRun loaded = game.Run({"-frames", "30", "-capture", frames.string(), "-capture-at", "10"},
                            "20 click 5 5\n");
  ASSERT_EQ(loaded.status, 0) << loaded.output;
  auto atLoad = Captured(frames, 10);
  ASSERT_NE(atLoad, nullptr);
  EXPECT_EQ(CompareImages(*atLoad, *atSave, "e2e-game-save"), "");

  // Only the first run sets x: the second loads before.
  EXPECT_EQ(loaded.Var("x"), "42");
  EXPECT_EQ(loaded.Var("seen"), "Alice") << "the macro's parameters";
  EXPECT_EQ(loaded.Var("returned"), "1") << "the call stack";
  EXPECT_EQ(loaded.Var("snd.playing"), "1") << "the music plays again";
  EXPECT_EQ(loaded.Var("snd.0.id"), "rain");
  EXPECT_EQ(loaded.Var("snd.0.playing"), "1") << "the looping effect plays again";
}

TEST(GameSave, AGameSavedDuringATimedWaitResumesAfterTheWait) {
  // The automatic save on quit is written while `wait time=5000` is pending.
  CE2eGame game(std::map<std::string, std::string>{
      {"main.iet",
       "[if estimate=\"$g.phase == 1\"][load file=autosave.dat][/if]\n"
       "[autosave allow=1][var name=g.phase data=1]\n"
       "[wait time=5000]\n"
       "[var name=after data=1][stop]\n"}});
  GameRun quit = game.Run({"-frames", "40"}, "10 quit\n");
  ASSERT_EQ(quit.status, 0) << quit.output;
  EXPECT_EQ(quit.Var("after"), "<absent>");
  ASSERT_TRUE(fs::exists(game.Folder() / "save" / "autosave.dat"));

  GameRun resumed = game.Run({"-frames", "5"});
  EXPECT_EQ(resumed.status, 0) << resumed.output;
  EXPECT_EQ(resumed.Var("after"), "1");
}

TEST(GameSave, TheBacklogComesBackWithTheSaveAndWithTheClickWaitAutosave) {
  // Three pages go to the backlog before the save; the click wait after it writes the automatic
  // save with the pages held there, and the game ends by `exit` (no automatic save on quit). Each
  // run loads what the run before it wrote.
  CE2eGame game(std::map<std::string, std::string>{
      {"main.iet",
       "[var name=g.runs data=\"$g.runs + 1\"]\n"
       "[if estimate=\"$g.runs == 2\"][load file=b.dat][/if]\n"
       "[if estimate=\"$g.runs == 3\"][load file=autosave.dat][/if]\n"
       "[writebacklog mode=1][autosave allow=2]\n"
       "\\one[rp]\\two[rp]\\three[rp]\\four\n"
       "[save file=b.dat]\n"
       "[var name=pages system=get_backlog_size][@]\n"
       "[var name=after system=get_backlog_size][exit]\n"}});
  const std::string click = "3 click 5 5\n";
  GameRun first = game.Run({"-frames", "10"}, click);
  ASSERT_EQ(first.Var("pages"), "3") << first.output;
  GameRun withPages = game.Run({"-frames", "10"}, click);
  EXPECT_EQ(withPages.Var("g.runs"), "2");
  EXPECT_EQ(withPages.Var("pages"), "3");
  GameRun withoutPages = game.Run({"-frames", "10"}, click);
  EXPECT_EQ(withoutPages.Var("g.runs"), "3");
  EXPECT_EQ(withoutPages.Var("after"), "3");
}

TEST(GameSave, ALayeredMessageLayerComesBackInTheLayerTree) {
  CE2eGame game(std::map<std::string, std::string>{
      {"main.iet",
       "[if estimate=\"$g.phase == 1\"][load file=m.dat][/if]\n"
       "[chgmsg id=win layered=1]\\text[chgmsg id=free]\\more\n"
       "[var name=g.phase data=1][save file=m.dat][@]\n"
       "[var name=win system=get_layer_info id=win][var name=free system=get_layer_info id=free]"
       "[stop]\n"}});
  const std::string click = "5 click 5 5\n";
  GameRun saved = game.Run({"-frames", "10"}, click);
  ASSERT_TRUE(saved.Has("win.visible")) << saved.output;
  ASSERT_FALSE(saved.Has("free.visible"));
  GameRun loaded = game.Run({"-frames", "10"}, click);
  EXPECT_TRUE(loaded.Has("win.visible")) << loaded.output;
  EXPECT_FALSE(loaded.Has("free.visible"));
}

// The saves of the demo game from the findings: one cut at 772 bytes, one whose "sun" layer has an
// id of 60,000 parts. The game boots into a script that loads the save and, when the load is
// refused, goes on and saves again.
GameRun LoadDemoSave(const std::string& save, std::string& log) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(SourceDir() / "games" / "demo")) {
    files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  }
  std::string& ini = files["system.ini"];
  ini.replace(ini.find("BOOT=main.iet"), 13, "BOOT=boot.iet");
  files["boot.iet"] =
      "[load file=demo.dat][var name=refused data=1][save file=after.dat][stop]\n";
  CE2eGame game(files);
  fs::create_directories(game.Folder() / "save");
  fs::copy_file(SharedTestData() / ".." / "findings" / "saves" / save,
                game.Folder() / "save" / "demo.dat");
  const fs::path logFile = game.Folder() / "log.txt";
  GameRun run = game.Run({"-frames", "5", "-log", logFile.string()});
  log = ReadFileBytes(logFile);
  const fs::path after = game.Folder() / "save" / "after.dat";
  if (fs::exists(after)) {
    CSorbeth engine;
    EXPECT_FALSE(engine.SaveData().LoadBytes(ReadFileBytes(after), CSaveData::kKindGame))
        << engine.SaveData().Refusal();
  }
  return run;
}

TEST(GameSave, FindingsTheDemoRefusesItsSaveCutShortAndStillSaves) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  std::string log;
  GameRun run = LoadDemoSave("truncated-772.dat", log);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("refused"), "1");
  EXPECT_NE(log.find("[load file=\"demo.dat\"] セーブデータを読み込めませんでした。(damaged:"),
            std::string::npos)
      << log;
}

TEST(GameSave, FindingsTheDemoRefusesASaveWithALayerIdOf60000Parts) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  std::string log;
  GameRun run = LoadDemoSave("crafted-deep-id.dat", log);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("refused"), "1");
  EXPECT_NE(log.find("[load file=\"demo.dat\"] セーブデータを読み込めませんでした。(damaged:"),
            std::string::npos)
      << log;
}

TEST(GameSave, ALoadWithATypeShowsTheLoadedScreenByThatTransition) {
  CE2eGame game(std::map<std::string, std::string>{
      {"main.iet",
       "[if estimate=\"$g.phase == 1\"][load file=s.dat type=1 time=300]"
       "[var name=notreached data=1][/if]\n"
       "[var name=g.phase data=1][save file=s.dat]\n"
       "[var name=n data=\"$n + 1\"][stop]\n"}});
  ASSERT_EQ(game.Run({"-frames", "3"}).Var("n"), "1");
  // The commands after the save run once the transition is over.
  GameRun during = game.Run({"-frames", "5"});
  EXPECT_EQ(during.Var("n"), "<absent>");
  GameRun after = game.Run({"-frames", "40"});
  EXPECT_EQ(after.Var("n"), "1");
  EXPECT_EQ(after.Var("notreached"), "<absent>");
}

}  // namespace
}  // namespace sorbeth::test
