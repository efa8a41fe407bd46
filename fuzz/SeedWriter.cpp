// Writes the generated seeds of the fuzz targets: small, valid inputs made by the engine's own
// writers (archives of every version and wrapping, records, save files, PNGs) and by libjpeg, the
// hostile images of the regression tests, and short texts in the formats the other targets read.
//
//   sorbeth_fuzz_seeds OUTPUT_FOLDER     (scripts/fuzz.sh seeds writes into fuzz/seeds/)
// Each target's seeds go to OUTPUT_FOLDER/<target>/. Text seeds kept by hand live there too.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "anim/TextTweenRecord.h"
#include "base/RecordStream.h"
#include "engine/Caret.h"
#include "engine/KeyConfig.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "file/PackEntry.h"
#include "file/PackWriter.h"
#include "graphics/Png.h"
#include "graphics/Surface.h"
#include "script/ScriptBlock.h"
#include "script/SorbethVariables.h"
#include "support/HostileImages.h"
#include "support/JpegEncoder.h"
#include "tags/backlog/BacklogModule.h"
#include "text/BackLog.h"
#include "video/MjaWriter.h"

using namespace sorbeth;
namespace fs = std::filesystem;

namespace {

// Output folder for all seeds. main sets it before any seed group runs, and Seed puts each
// target's name under it.
fs::path gOutput;
// Set by any write or archive build that fails. Later seeds are still written, and main then exits
// with status 1 instead of 0.
bool gFailed = false;

// Creates OUTPUT/target if needed and truncates an existing file, so a rerun replaces each seed
// rather than appending to it.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path folder = gOutput / target;
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so it catches a file that never opened as well as a write that
  // failed.
  if (!out) {
    std::fprintf(stderr, "seeds: cannot write %s\n", (folder / name).c_str());
    gFailed = true;
  }
}

// Builds one archive from name/content pairs in the given version and wrapping. If Build reports
// an error, the seed is still written with whatever `out` holds, but the run is marked failed.
std::string Archive(int version, CPackWriter::Wrapper wrapper,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
  CPackWriter writer;
  writer.SetVersion(version);
  writer.SetWrapper(wrapper);
  for (const auto& [name, bytes] : entries) writer.AddData(name, bytes);
  std::string out, error;
  if (writer.Build(out, error)) {
    std::fprintf(stderr, "seeds: %s\n", error.c_str());
    gFailed = true;
  }
  return out;
}

// Writes 4 versions × 3 wrappings = 12 archives, named like "pf2-mz-tail.pfs". The parts seed
// joins archives with "\n#part\n", the marker the archive target splits its input on.
void ArchiveSeeds() {
  // Includes a backslash path and two names that differ only in case ("a.png", "A.png"), so the
  // index reader sees both.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"main.iet", "[l]\n"}, {"image\\bg.png", "PNG"}, {"a.png", "a"}, {"A.png", "A"}};
  const struct {
    CPackWriter::Wrapper wrapper;
    const char* name;
  } wrappers[] = {{CPackWriter::Wrapper::kNone, "plain"},
                  {CPackWriter::Wrapper::kMzHeader, "mz-header"},
                  {CPackWriter::Wrapper::kMzTail, "mz-tail"}};
  for (int version = 0; version <= 3; ++version) {
    for (const auto& w : wrappers) {
      Seed("archive", "pf" + std::to_string(version) + "-" + w.name + ".pfs",
           Archive(version, w.wrapper, entries));
    }
  }
  // An archive and two numbered parts: the second overrides an entry and adds one.
  Seed("archive", "pf2-with-parts",
       Archive(2, CPackWriter::Wrapper::kNone, entries) + "\n#part\n" +
           Archive(1, CPackWriter::Wrapper::kNone, {{"a.png", "part0"}}) + "\n#part\n" +
           Archive(3, CPackWriter::Wrapper::kNone, {{"a.png", "part2"}, {"new.txt", "n"}}));
}

// Same bytes as the round-trip helper's Written: serialize, finish the stream, then copy its bytes
// out.
std::string Written(const ISerializable& object) {
  CRecordStream out;
  object.Serialize(out);
  out.Finish();
  return std::string(out.Bytes());
}

void RecordSeeds() {
  Seed("records", "header", Written(CPackFileHeader("image\\bg.png", 1234, 56)));
  // The tag is reused inside the caret's inserted list, so the caret record carries nested script
  // blocks.
  const CScriptBlock tag(CScriptBlock::Tag, 12, "lyc", {{"file", "bg.png"}, {"id", "bg"}});
  Seed("records", "command", Written(tag));
  CCaret caret("main.iet", 7);
  caret.inserted.push_back(tag);
  caret.inserted.push_back(CScriptBlock(CScriptBlock::Text, 13, "Hello"));
  caret.SetState(ClickWait);
  caret.inputWait = true;
  Seed("records", "caret", Written(caret));
  CSorbethVariables variables;
  variables.SetInt("f.count", 3);
  variables.SetString("f.name", "Sorbeth");
  // A pushed scope holding an "mp." value makes the variables record hold more than the base
  // store.
  variables.PushScope();
  variables.TopScope()->SetString("mp.arg", "x");
  Seed("records", "variables", Written(variables));
  // Built with no backing object; BindDefaults fills in the default bindings before they are
  // written.
  CSorbethKeyConfig keys(nullptr);
  keys.BindDefaults();
  Seed("records", "key-config", Written(keys));

  // The persistent files as the engine writes them.
  const fs::path folder = gOutput / "records-tmp";
  // Scratch folder inside the output, used as the engine's save folder so WritePersistent writes
  // the real global and system files here.
  fs::create_directories(folder);
  CEngineSetup setup;
  setup.saveDataPath = folder.string();
  CSorbeth engine(setup);
  engine.Marks()["main.iet"] = {0, 1, 2, 5};
  engine.Variables().SetString("g.cleared", "1");
  engine.Variables().SetInt("s.volume", 800);
  engine.SaveData().WritePersistent(true);
  for (const char* name : {CSaveData::kGlobalFile, CSaveData::kSystemFile}) {
    // If the engine did not write the file, the stream fails to open and the seed is written
    // empty, without marking the run failed.
    std::ifstream in(folder / name, std::ios::binary);
    Seed("records", name, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  // Removed so the scratch folder does not remain among the per-target folders.
  fs::remove_all(folder);
}

// A backlog of two pages (styles, ruby, a voice mark, an annotation) with page turns, as its own
// record and as the backlog's keys of a game-state record.
void BacklogSeeds() {
  CBackLog::EffectLists effects;
  CBackLog backlog(effects);
  CFontProperty red;
  red.color = 0xFF0000;
  red.size = 30;
  // First page has two font properties (default, then red at size 30) and the annotation "note";
  // the second page below holds a voice mark and no annotation.
  backlog.AddPage(
      {CFontProperty(), red},
      {CScriptBlock(CScriptBlock::Text, 3, "Red"), CScriptBlock(CScriptBlock::Tag, 3, "/font"),
       CScriptBlock(CScriptBlock::Tag, 3, "ruby", {{"text", "ruby"}}),
       CScriptBlock(CScriptBlock::Text, 3, "base"), CScriptBlock(CScriptBlock::Tag, 3, "/ruby")},
      true, "note");
  backlog.AddPage(
      {CFontProperty()},
      {CScriptBlock(CScriptBlock::Tag, 4, "voice", {{"file", "v01"}, {"id", "v"}}),
       CScriptBlock(CScriptBlock::Text, 4, "Voiced"), CScriptBlock(CScriptBlock::Tag, 4, "/voice")},
      true, "");
  CTextTweenInfo turn;
  turn.param = 2;
  turn.diff = 255;
  turn.msec = 300;
  turn.type = kTextTweenBacklogDownIn;
  turn.appearing = true;
  // The page-turn effect goes into list 0 after both pages are added and before the backlog is
  // written.
  effects[0].push_back(turn);
  Seed("backlog", "backlog", Written(backlog));
  Seed("backlog", "effect", Written(CTextTweenRecord(turn)));

  // A second engine holding only the backlog module. The pages reach its backlog by writing them
  // to a stream and reading that stream back.
  CSorbeth engine;
  engine.AddModule(std::make_unique<CBacklogModule>());
  CBacklogModule& module = *engine.Find<CBacklogModule>();
  CRecordStream pages;
  backlog.Serialize(pages);
  pages.Finish();
  CRecordStream copy;
  copy.Load(pages.Bytes().data(), pages.Bytes().size());
  module.Backlog().Deserialize(copy);
  // Window picture and hidden windows are set so the game-state record holds these backlog keys
  // alongside the pages.
  module.Settings().windowLayers["msg"] = CIconInfo(true, "blwin");
  engine.WindowRules().backlogHideWindows = {"face", "name"};
  CRecordStream state;
  module.Save(state, CGameSaveOptions());
  state.Finish();
  Seed("backlog", "game-state", std::string(state.Bytes()));
}

// One 7×5 PNG per pixel format, compression level 9, with two text chunks.
void PngSeeds() {
  const struct {
    ISurface::PIXEL_BITS bits;
    const char* name;
  } formats[] = {{ISurface::PIXEL_A8, "grey.png"},
                 {ISurface::PIXEL_X8R8G8B8, "rgb.png"},
                 {ISurface::PIXEL_A8R8G8B8, "rgba.png"}};
  for (const auto& format : formats) {
    CSurface surface;
    surface.Init(7, 5, format.bits, 0);
    for (int y = 0; y < 5; ++y) {
      // Fills width × bytes-per-pixel bytes per row, covering every channel including alpha, but
      // not any padding past the row. Each byte is (x*37 + y*11) mod 256, e.g. x=7, y=0 gives 259
      // → 3.
      for (int x = 0; x < 7 * surface.GetBytesPerPixel(); ++x) {
        surface.GetLine(y)[x] = static_cast<uint8_t>(x * 37 + y * 11);
      }
    }
    std::string bytes;
    CPng().Save(&surface, bytes, 9, {{"Title", "seed"}, {"Comment", "made by the seed writer"}});
    Seed("png", format.name, bytes);
  }
  Seed("png", "hostile-huge-text-chunk.png", test::PngWithHugeTextChunk());
  Seed("png", "hostile-tiny-image-data.png", test::PngWithTinyImageData());
}

// Sample i is i*7 mod 256; a 17×9 colour image has 459 samples.
std::string EncodeJpeg(int width, int height, int components, bool progressive) {
  std::vector<uint8_t> samples;
  for (int i = 0; i < width * height * components; ++i) samples.push_back(uint8_t(i * 7));
  return test::EncodeJpeg(width, height, components, samples, progressive, 75);
}

// The seed of a target whose first byte picks a mode.
std::string WithMode(char mode, const std::string& bytes) {
  return std::string(1, mode) + bytes;
}

void JpegSeeds() {
  // The first byte picks the use: even, an image file; odd, a frame with its alpha plane.
  const std::string colour = EncodeJpeg(17, 9, 3, false);
  const std::string grey = EncodeJpeg(17, 9, 1, false);
  Seed("jpeg", "colour.jpg", WithMode(0, colour));
  Seed("jpeg", "grey.jpg", WithMode(0, grey));
  Seed("jpeg", "progressive.jpg", WithMode(0, EncodeJpeg(17, 9, 3, true)));
  // Joins the colour and grey JPEGs with "\n#alpha\n" under mode 1, which the target reads as a
  // frame with its alpha plane.
  Seed("jpeg", "frame-with-alpha", WithMode(1, colour + "\n#alpha\n" + grey));
  Seed("jpeg", "hostile-header-16383.jpg", WithMode(0, test::JpegHeaderWithoutData(16383, 16383)));
  Seed("jpeg", "hostile-header-27407.jpg", WithMode(0, test::JpegHeaderWithoutData(27407, 9231)));
}

void MjaSeeds() {
  const std::string colour = EncodeJpeg(17, 9, 3, false);
  const std::string grey = EncodeJpeg(17, 9, 1, false);
  // The opaque animation mixes a baseline and a progressive frame. The alpha one pairs each of its
  // three colour frames with the grey image as its alpha plane.
  CMjaWriter opaque(30, false);
  opaque.AddFrame(colour);
  opaque.AddFrame(EncodeJpeg(17, 9, 3, true));
  Seed("mja", "opaque.mja", opaque.Bytes());
  CMjaWriter alpha(12, true);
  alpha.AddFrame(colour, grey);
  alpha.AddFrame(colour, grey);
  alpha.AddFrame(colour, grey);
  Seed("mja", "alpha.mja", alpha.Bytes());
}

// Each seed is named after its game's folder. A game without one of the three files simply has no
// seed of that kind.
void ReadFolderSeeds(const fs::path& source) {
  // Scenarios, system.ini files and input scripts of the demo game and the end-to-end scenes.
  std::vector<fs::path> games = {source / "games" / "demo"};
  for (const auto& entry : fs::directory_iterator(source / "tests" / "e2e")) {
    if (entry.is_directory()) games.push_back(entry.path());
  }
  for (const fs::path& game : games) {
    const std::string name = game.filename().string();
    auto read = [](const fs::path& path) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    if (fs::exists(game / "main.iet")) {
      // The demo and the scenes are written in UTF-8 (mode 1).
      Seed("scenario", name + ".iet", WithMode(1, read(game / "main.iet")));
    }
    if (fs::exists(game / "system.ini"))
      Seed("system_ini", name + ".ini", read(game / "system.ini"));
    if (fs::exists(game / "input.txt"))
      Seed("input_script", name + ".txt", read(game / "input.txt"));
  }
}

}  // namespace

// Exactly one argument is required; otherwise exits with status 2. Every seed group runs even
// after an earlier failure.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorbeth_fuzz_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  gOutput = argv[1];
  ArchiveSeeds();
  RecordSeeds();
  BacklogSeeds();
  PngSeeds();
  JpegSeeds();
  MjaSeeds();
  ReadFolderSeeds(SORBETH_SOURCE_DIR);
  return gFailed ? 1 : 0;
}
