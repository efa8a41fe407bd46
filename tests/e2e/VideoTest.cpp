// Movies and ".mja" animations in headless games. The movies are made with the ffmpeg program at
// test time: three seconds whose colour changes every second (red, blue, green: which second is
// showing can be read off any pixel) with a tone. Headless, the movie runs on the virtual clock,
// so the frame of a given time is the same on every run.
#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "support/ImageSupport.h"
#include "support/JpegEncoder.h"
#include "video/MjaWriter.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

// A 64x48 movie of `seconds` one-second colours at 25 pictures a second, H.264 with an AAC tone
// when `sound`, in an MP4; empty when ffmpeg is missing.
std::string MakeMovie(const CTempDir& dir, const std::vector<std::string>& colours, bool sound,
                      const std::string& size = "64x48") {
  const std::string name = "movie-" + size + ".mp4";
  const fs::path out = dir / name;
  std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y"};
  std::string graph;
  for (size_t i = 0; i < colours.size(); ++i) {
    args.insert(args.end(), {"-f", "lavfi", "-i", "color=c=" + colours[i] + ":s=" + size + ":r=25:d=1"});
    graph += "[" + std::to_string(i) + ":v]";
  }
  graph += "concat=n=" + std::to_string(colours.size()) + ":v=1:a=0[v]";
  if (sound) {
    args.insert(args.end(), {"-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=44100:duration=" +
                                 std::to_string(colours.size())});
  }
  args.insert(args.end(), {"-filter_complex", graph, "-map", "[v]"});
  if (sound) {
    args.insert(args.end(), {"-map", std::to_string(colours.size()) + ":a", "-c:a", "aac"});
  }
  args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", out.string()});
  CommandResult made = RunCommand(args);
  if (made.status != 0) {
    ADD_FAILURE() << "ffmpeg could not make the test movie:\n" << made.output;
    return {};
  }
  return ReadFileBytes(out);
}

constexpr const char* kSystemIni = "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\nSAVEPATH=save\n";

// The colour at the centre of a captured frame, as 0xRRGGBB.
uint32_t CentreColour(const fs::path& frame) {
  auto image = LoadImage(frame);
  if (!image) return 0xDEAD;
  const uint8_t* p = image->GetLine(image->GetHeight() / 2) + 4 * (image->GetWidth() / 2);
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Which of red, blue, green (or black) a colour is closest to.
std::string Named(uint32_t rgb) {
  const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  if (r > 200 && g < 60 && b < 60) return "red";
  if (b > 200 && r < 60 && g < 60) return "blue";
  if (g > 100 && r < 60 && b < 60) return "green";
  if (r < 30 && g < 30 && b < 30) return "black";
  return "other " + std::to_string(rgb);
}

struct Captured {
  GameRun run;
  fs::path frames;
  std::string At(int frame) const {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    return Named(CentreColour(frames / name));
  }
};

Captured RunCaptured(CE2eGame& game, int frames, const std::string& at,
                     const std::string& input = "") {
  Captured c;
  c.frames = game.Folder() / "frames";
  fs::create_directories(c.frames);
  c.run = game.Run(
      {"-frames", std::to_string(frames), "-capture", c.frames.string(), "-capture-at", at}, input);
  return c;
}

TEST(Video, AMoviePlaysInVirtualTimeAndTheScenarioWaitsForItsEnd) {
  CTempDir dir;
  const std::string movie = MakeMovie(dir, {"red", "blue", "green"}, true);
  ASSERT_FALSE(movie.empty());
  // Frames are about 16.7 ms of virtual time apart; the movie starts in frame 1.
  CE2eGame game({{"system.ini", kSystemIni},
                 {"main.iet", "[video file=movie.mp4][var name=done data=$s.clickskip][stop]"},
                 {"movie.mp4", movie}});
  Captured c = RunCaptured(game, 240, "30,90,150,240");
  ASSERT_EQ(c.run.status, 0) << c.run.output;
  EXPECT_EQ(c.At(30), "red");
  EXPECT_EQ(c.At(90), "blue");
  EXPECT_EQ(c.At(150), "green");
  EXPECT_EQ(c.run.Var("done"), "0");  // ended by itself, not skipped
  // The same frames on a second run.
  Captured again = RunCaptured(game, 150, "90");
  EXPECT_EQ(ReadFileBytes(again.frames / "frame-000090.png"),
            ReadFileBytes(c.frames / "frame-000090.png"));
  // Before its end the scenario still waits.
  EXPECT_EQ(game.Run({"-frames", "170"}).Var("done"), "<absent>");
}

TEST(Video, AMovieInsideTheArchiveIsFittedIntoTheScreenWithBlackMargins) {
  CTempDir dir;
  // Half as wide as the screen: it is fitted at full height, centred, black at the sides.
  const std::string movie = MakeMovie(dir, {"red", "blue"}, true, "32x48");
  ASSERT_FALSE(movie.empty());
  CE2eGame game({{"system.ini", kSystemIni}, {"main.iet", "[video file=clip.mp4][stop]"}});
  WriteFileBytes(dir / "packed" / "clip.mp4", movie);
  CommandResult packed = RunCommand(
      {PackExe(), "--quiet", (dir / "packed").string(), (game.Folder() / "root.pfs").string()});
  ASSERT_EQ(packed.status, 0) << packed.output;
  Captured c = RunCaptured(game, 40, "30");
  ASSERT_EQ(c.run.status, 0) << c.run.output;
  auto image = LoadImage(c.frames / "frame-000030.png");
  ASSERT_NE(image, nullptr);
  auto at = [&](int x, int y) {
    const uint8_t* p = image->GetLine(y) + 4 * x;
    return Named(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
  };
  EXPECT_EQ(at(32, 24), "red");
  EXPECT_EQ(at(18, 2), "red");
  EXPECT_EQ(at(45, 45), "red");
  EXPECT_EQ(at(4, 24), "black");
  EXPECT_EQ(at(60, 24), "black");
}

TEST(Video, TheSkipModesDecideWhichInputEndsTheMovie) {
  CTempDir dir;
  const std::string movie = MakeMovie(dir, {"red", "blue", "green"}, false);
  ASSERT_FALSE(movie.empty());
  // Skipping: command skip is on when the movie starts (the scenario is read once before, as
  // unread text would end command skip).
  const std::string skipping = "[exec command=skip]";
  const struct {
    int mode;
    std::string before;
    const char* input;
    bool skipped;
  } cases[] = {
      {0, "", "20 click 32 24 left\n24 click 32 24 right\n", false},
      {0, skipping, "", false},
      {1, "", "20 click 32 24 left\n", true},
      {1, skipping, "", true},
      {1, "", "20 click 32 24 right\n", false},
      {2, skipping, "20 click 32 24 left\n", false},
      {2, "", "20 click 32 24 right\n", true},
  };
  for (const auto& c : cases) {
    const std::string script = c.before + "[video file=movie skip=" + std::to_string(c.mode) +
                               "][var name=done data=$s.clickskip][stop]";
    CE2eGame game({{"system.ini", kSystemIni}, {"main.iet", script}, {"movie", movie}});
    if (!c.before.empty()) game.Run({"-frames", "2"});
    GameRun run = game.Run({"-frames", "60"}, c.input);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Var("done"), c.skipped ? "1" : "<absent>")
        << "mode " << c.mode << ", " << c.before << ", input " << c.input;
  }
}

TEST(Video, AMovieThatCannotPlayEndsTheWaitAtOnceWithOneLogLine) {
  CTempDir dir;
  // A sound file is a valid container with no picture stream.
  ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=1", (dir / "tone.ogg").string()})
                .status,
            0);
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"text.mp4", "this is not a movie at all"},
      {"tone.ogg", ReadFileBytes(dir / "tone.ogg")},
      {"missing.mp4", ""},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> files = {
        {"system.ini", kSystemIni},
        {"main.iet", std::string("[video file=") + c.file + "][var name=done data=1][stop]"}};
    if (!c.bytes.empty()) files[c.file] = c.bytes;
    CE2eGame game(files);
    const fs::path log = game.Folder() / "log.txt";
    GameRun run = game.Run({"-frames", "3", "-log", log.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Var("done"), "1") << c.file;
    const std::string text = ReadFileBytes(log);
    const std::string line = std::string("[video file=\"") + c.file + "\"]";
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << "logged once\n" << text;
  }
}

TEST(Video, WithoutTheMoviePlugInAMovieIsSkippedWithALineSayingWhereItWasLookedFor) {
  CTempDir dir;
  const std::string movie = MakeMovie(dir, {"red", "blue"}, false);
  CE2eGame game({{"system.ini", kSystemIni},
                 {"main.iet", "[video file=clip.mp4][var name=done data=1][stop]"},
                 {"clip.mp4", movie}});
  const fs::path log = game.Folder() / "log.txt";
  const fs::path missing = dir / "nowhere" / "sorbeth-ffmpeg.so";
  setenv("SORBETH_MOVIE_PLUGIN", missing.c_str(), 1);
  GameRun run = game.Run({"-frames", "3", "-log", log.string()});
  unsetenv("SORBETH_MOVIE_PLUGIN");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("done"), "1");
  const std::string text = ReadFileBytes(log);
  const size_t at = text.find("[video file=\"clip.mp4\"]");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_NE(line.find("is not installed (looked for " + missing.string() + ")"), std::string::npos)
      << line;
}

// An animation of `frames` 64x48 frames; frame i a flat grey of level 2i + 10.
std::string GreyAnimation(uint32_t fps, int frames, bool alpha) {
  CMjaWriter writer(fps, alpha);
  for (int i = 0; i < frames; ++i) {
    writer.AddFrame(EncodeJpeg(64, 48, 3, std::vector<uint8_t>(64 * 48 * 3, uint8_t(2 * i + 10))),
                    EncodeJpeg(64, 48, 1, std::vector<uint8_t>(64 * 48, 128)));
  }
  return writer.Bytes();
}

int GreyFrame(uint32_t rgb) {
  return (static_cast<int>(rgb & 0xFF) - 10 + 1) / 2;
}

TEST(Video, AnAnimationLayerShowsItsLastFrameAndStays) {
  // Placed at the centre of the screen (its anchor is its centre), over a white background.
  const std::string script =
      "[lyc id=a0 file=white][lyprop id=a0 left=32 top=24][video id=anim file=anim][lyprop id=anim "
      "left=32 top=24][flip][stop]";
  CE2eGame game({{"system.ini", kSystemIni},
                 {"main.iet", script},
                 {"white.png", EncodeImage(*MakeImage(64, 48, ISurface::PIXEL_X8R8G8B8,
                                                      [](int, int) { return 0xFFFFFFFFu; }))},
                 {"anim.mja", GreyAnimation(30, 90, false)}});
  // The animation starts when first drawn (frame 1); 2.97 s later it is on frame 89.
  Captured c = RunCaptured(game, 240, "2,60,185,240");
  ASSERT_EQ(c.run.status, 0) << c.run.output;
  auto frame = [&](int n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", n);
    return GreyFrame(CentreColour(c.frames / name));
  };
  EXPECT_LE(frame(2), 1);
  EXPECT_NEAR(frame(60), 29, 1);
  EXPECT_EQ(frame(185), 89);
  EXPECT_EQ(frame(240), 89);
}

TEST(Video, AnAnimationWithoutAlphaIsOpaqueAndOneWithAlphaBlends) {
  for (bool alpha : {false, true}) {
    const std::string script =
        "[lyc id=a0 file=white][lyprop id=a0 left=32 top=24][video id=anim file=anim.mja][lyprop "
        "id=anim left=32 top=24][flip]"
        "[stop]";
    CE2eGame game({{"system.ini", kSystemIni},
                   {"main.iet", script},
                   {"white.png", EncodeImage(*MakeImage(64, 48, ISurface::PIXEL_X8R8G8B8,
                                                        [](int, int) { return 0xFFFFFFFFu; }))},
                   {"anim.mja", GreyAnimation(30, 2, alpha)}});
    Captured c = RunCaptured(game, 3, "3");
    ASSERT_EQ(c.run.status, 0) << c.run.output;
    const int blue = static_cast<int>(CentreColour(c.frames / "frame-000003.png") & 0xFF);
    // Frame 0 is grey 10; half covering white gives about 132.
    if (alpha) {
      EXPECT_NEAR(blue, 132, 4);
    } else {
      EXPECT_NEAR(blue, 10, 2);
    }
  }
}

TEST(Video, AMissingOrDamagedAnimationIsLoggedAndNoLayerIsMade) {
  CE2eGame game(
      {{"system.ini", kSystemIni},
       {"main.iet", "[video id=a file=nothing][video id=b file=bad][var name=done data=1][stop]"},
       {"bad.mja", std::string("MJA\x01\x1e\x00\x00\x00\xff\xff\xff\x7f", 12)}});
  const fs::path log = game.Folder() / "log.txt";
  GameRun run = game.Run({"-frames", "3", "-log", log.string()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("done"), "1");
  const std::string text = ReadFileBytes(log);
  EXPECT_NE(text.find("[video file=\"nothing\"] 指定されたファイルは見つかりません。"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[video file=\"bad\"] 指定されたファイルは非対応形式です。"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace sorbeth::test
