// Long runs: the demo game and the animation and wait scenes of tests/e2e, chained in one loop
// with screenshots and persistent variables, run headless for 100,000 frames. Run under the
// sanitizers (./test.sh), the engine's exit also proves that nothing leaked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "E2eSupport.h"
#include "graphics/Png.h"
#include "graphics/Surface.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 100000;
constexpr int kFirstSample = 1000;

std::string SolidPng(int width, int height, uint32_t colour) {
  CSurface surface;
  surface.Init(width, height, ISurface::PIXEL_X8R8G8B8, 0);
  surface.Fill(static_cast<int>(colour));
  std::string bytes;
  CPng().Save(&surface, bytes, -1);
  return bytes;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The demo and each scene become subroutines of one endless loop.
std::map<std::string, std::string> SoakGame() {
  std::map<std::string, std::string> files;
  const fs::path demo = SourceDir() / "games" / "demo";
  for (const auto& entry : fs::directory_iterator(demo)) {
    files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  }
  files["demo.iet"] = Replace(files["main.iet"], "[exit]", "[return]");
  // The demo's screen at a quarter of its size keeps 100,000 sanitized frames within a minute or
  // two; every layer, tween and transition still runs.
  files["system.ini"] =
      Replace(Replace(files["system.ini"], "WIDTH=800", "WIDTH=320"), "HEIGHT=600", "HEIGHT=240");
  files["old.png"] = SolidPng(64, 48, 0xFF204080);
  files["new.png"] = SolidPng(64, 48, 0xFFC0A020);
  files["dot.png"] = SolidPng(4, 4, 0xFFFF0000);
  std::string loop = "*loop\n[var name=g.loops data=\"$g.loops + 1\"]\n[call file=demo.iet]\n";
  for (const char* scene : {"anim_crossfade", "anim_rule", "anim_sync", "anim_tween",
                            "anim_tweenset", "wait_time", "wait_input", "handler_call"}) {
    const std::string name = std::string("scene_") + scene + ".iet";
    files[name] = Replace(ReadFileBytes(SourceDir() / "tests" / "e2e" / scene / "main.iet"),
                          "[stop]", "[return]");
    loop += "[call file=" + name + "]\n";
  }
  files["main.iet"] = loop + "[takess][savess file=soak]\n[jump label=loop]\n";
  return files;
}

// A left click every 30 frames ends every click and input wait; key 66 runs the key handler that
// one of the scenes sets.
std::string SoakInput() {
  std::ostringstream input;
  for (int frame = 30; frame < kFrames; frame += 30) input << frame << " click 100 100\n";
  for (int frame = 997; frame < kFrames; frame += 997) input << frame << " key 66\n";
  return input.str();
}

struct Sample {
  int frame = 0;
  long long resident = 0;
  int descriptors = 0;
};

TEST(Soak, AHundredThousandFramesKeepMemoryFlatAndLeakNoDescriptor) {
  CE2eGame game(SoakGame());
  const fs::path stats = game.Folder().parent_path() / "stats.txt";
  // The sanitizer's quarantine of freed memory would grow and swing the resident size on its own;
  // a small one fills within the first thousand frames and keeps the swings small.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string saved = asan ? asan : "";
  setenv("ASAN_OPTIONS", (saved + ":quarantine_size_mb=1").c_str(), 1);
  const GameRun run =
      game.Run({"-frames", std::to_string(kFrames), "-stats", stats.string()}, SoakInput());
  setenv("ASAN_OPTIONS", saved.c_str(), 1);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);

  std::vector<Sample> samples;
  std::istringstream lines(ReadFileBytes(stats));
  for (Sample s; lines >> s.frame >> s.resident >> s.descriptors;) samples.push_back(s);
  ASSERT_EQ(samples.size(), size_t{kFrames / kFirstSample});
  const Sample& first = samples.front();
  const Sample& last = samples.back();
  ASSERT_EQ(first.frame, kFirstSample);
  ASSERT_EQ(last.frame, kFrames);
  EXPECT_LE(last.resident, first.resident + first.resident / 10)
      << "resident size grew from " << first.resident << " to " << last.resident;
  // Sounds that play hold their files open for a while, so the count moves with the scenes; a leak
  // shows as a peak later in the run above every peak of its first tenth.
  int earlyPeak = 0, latePeak = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    int& peak = i < samples.size() / 10 ? earlyPeak : latePeak;
    peak = std::max(peak, samples[i].descriptors);
  }
  EXPECT_LE(latePeak, earlyPeak) << "open descriptors grew from " << earlyPeak << " to "
                                 << latePeak;
  // The loop went round many times, so every scene ran again and again.
  EXPECT_GT(std::atoi(run.Var("g.loops").c_str()), 40) << run.Var("g.loops");
  CSurface shot;
  CMemoryImageStream png(ReadFileBytes(game.Folder() / "save" / "soak.png"));
  EXPECT_FALSE(CPng().Load(&shot, png));
}

}  // namespace
}  // namespace sorbeth::test
