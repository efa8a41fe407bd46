// The converter that makes ".mja" files from PNG frames and from movies.
#include <gtest/gtest.h>

#include "file/MemoryFile.h"
#include "support/ImageSupport.h"
#include "support/TestSupport.h"
#include "video/Mja.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

struct Converted {
  // The tool's exit status and output; the animation is opened only when the status is 0.
  CommandResult run;
  std::shared_ptr<CSurface> surface = std::make_shared<CSurface>();
  CMja mja;
  bool opened = false;
};

std::unique_ptr<Converted> Convert(const std::vector<std::string>& args, const fs::path& out) {
  auto c = std::make_unique<Converted>();
  std::vector<std::string> argv = {MjaExe()};
  argv.insert(argv.end(), args.begin(), args.end());
  c->run = RunCommand(argv);
  if (c->run.status == 0) {
    // `opened` is true on success because CMja::Open returns true on failure.
    c->opened =
        !c->mja.Open(c->surface, CMemoryFile::OpenBytes("o.mja", ReadFileBytes(out)), false);
  }
  return c;
}

TEST(MjaTool, PngFramesWithAlphaBecomeAnAnimationWithAlpha) {
  CTempDir dir;
  const fs::path frames = dir / "frames";
  for (int i = 0; i < 4; ++i) {
    WriteFileBytes(frames / ("f" + std::to_string(i) + ".png"),
                   EncodeImage(*MakeImage(20, 10, ISurface::PIXEL_A8R8G8B8, [i](int x, int) {
                     // The left 10 columns are opaque and the right 10 have alpha 0x40; green is i
                     // * 60, so each frame differs.
                     return (x < 10 ? 0xFF000000u : 0x40000000u) | uint32_t(i * 60) << 8;
                   })));
  }
  const fs::path out = dir / "a.mja";
  auto c = Convert({"--fps", "12", frames.string(), out.string()}, out);
  ASSERT_EQ(c->run.status, 0) << c->run.output;
  ASSERT_TRUE(c->opened);
  EXPECT_EQ(c->mja.FrameCount(), 4u);
  EXPECT_TRUE(c->mja.HasAlpha());
  EXPECT_DOUBLE_EQ(c->mja.FrameDuration(), 1000.0 / 12);
  // Column 2 is in the opaque half, column 15 in the 0x40 half; byte 3 of each pixel is alpha.
  EXPECT_NEAR(c->surface->GetLine(5)[4 * 2 + 3], 255, 3);
  EXPECT_NEAR(c->surface->GetLine(5)[4 * 15 + 3], 0x40, 3);

  // The same output path is written again; without `--fps` the duration expected is that of 30
  // fps.
  auto opaque = Convert({"--no-alpha", frames.string(), out.string()}, out);
  ASSERT_TRUE(opaque->opened) << opaque->run.output;
  EXPECT_FALSE(opaque->mja.HasAlpha());
  EXPECT_DOUBLE_EQ(opaque->mja.FrameDuration(), 1000.0 / 30);

  // A frame of another size is refused, and nothing is written.
  WriteFileBytes(frames / "f9.png", EncodeImage(*MakeImage(8, 8, ISurface::PIXEL_A8R8G8B8,
                                                           [](int, int) { return 0u; })));
  const fs::path other = dir / "b.mja";
  // Status 1 for a conversion failure, and no output file is left behind.
  EXPECT_EQ(Convert({frames.string(), other.string()}, other)->run.status, 1);
  EXPECT_FALSE(fs::exists(other));
}

TEST(MjaTool, AMovieIsSampledAtTheFrameRate) {
  CTempDir dir;
  const fs::path movie = dir / "m.mp4";
  CommandResult made =
      RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2",
                  "-c:v", "libx264", "-pix_fmt", "yuv420p", movie.string()});
  // 25 fps for 2 s: 50 pictures.
  ASSERT_EQ(made.status, 0) << made.output;
  const fs::path out = dir / "m.mja";
  // Without `--fps` the movie's own rate is kept, so all 50 pictures become frames at the movie's
  // width.
  auto same = Convert({movie.string(), out.string()}, out);
  ASSERT_TRUE(same->opened) << same->run.output;
  EXPECT_EQ(same->mja.FrameCount(), 50u);
  EXPECT_FALSE(same->mja.HasAlpha());
  EXPECT_EQ(same->surface->GetWidth(), 64);
  // 10 fps over 2 s samples 20 frames.
  auto ten = Convert({"--fps", "10", movie.string(), out.string()}, out);
  ASSERT_TRUE(ten->opened) << ten->run.output;
  EXPECT_EQ(ten->mja.FrameCount(), 20u);
}

TEST(MjaTool, HelpAndBadArguments) {
  CTempDir dir;
  CommandResult help = RunCommand({MjaExe(), "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: sorbeth-mja"), std::string::npos);
  // Bad arguments give status 2: a single path, or a frame rate of 0.
  EXPECT_EQ(RunCommand({MjaExe(), "only-one"}).status, 2);
  EXPECT_EQ(RunCommand({MjaExe(), "--fps", "0", "a", "b"}).status, 2);
  WriteFileBytes(dir / "text.mp4", "not a movie");
  // A file that is not a movie gives status 1, the conversion failure, and no output.
  EXPECT_EQ(
      RunCommand({MjaExe(), (dir / "text.mp4").string(), (dir / "o.mja").string()}).status,
      1);
  EXPECT_FALSE(fs::exists(dir / "o.mja"));
}

}  // namespace
}  // namespace sorbeth::test
