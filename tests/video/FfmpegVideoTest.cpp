// The FFmpeg movie decoder on movies made by the ffmpeg program: pictures, their times, the sound,
// and files that are not movies.
#include <gtest/gtest.h>

#include "file/FileByteSource.h"
#include "file/MemoryFile.h"
#include "platform/MovieDecoder.h"
#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

// The file that ffmpeg makes of the lavfi `inputs` with the `codec` options, as `name`.
std::string MakeFile(const std::vector<std::string>& inputs, const std::vector<std::string>& codec,
                     const std::string& name) {
  // The movie is read back into memory before `dir` leaves scope, so the returned bytes do not
  // depend on the directory afterwards.
  CTempDir dir;
  // `-v error` limits ffmpeg's output to errors, so `made.output` holds only what explains a
  // failure, and `-y` lets it write without asking.
  std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y"};
  // Each lavfi source becomes its own input, so a picture source and a sound source end up as two
  // streams of one file.
  for (const std::string& input : inputs) args.insert(args.end(), {"-f", "lavfi", "-i", input});
  // The codec options come after every input, so they apply to the output; the output path goes
  // last.
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back((dir / name).string());
  CommandResult made = RunCommand(args);
  // EXPECT rather than ASSERT because a function that returns a value cannot use ASSERT; a failed
  // run is reported with ffmpeg's messages, and the test goes on with whatever bytes were read.
  EXPECT_EQ(made.status, 0) << made.output;
  return ReadFileBytes(dir / name);
}

const std::string& Movie() {
  // Static, so ffmpeg runs once per test process and every test shares the same bytes: a 64x48 red
  // picture at 25 fps for 2 s (50 pictures of 40 ms) with 2 s of mono sound at 44100 Hz.
  static const std::string bytes =
      MakeFile({"color=c=red:s=64x48:r=25:d=2", "sine=frequency=440:sample_rate=44100:duration=2"},
               {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "1"}, "m.mp4");
  return bytes;
}

// A decoder of the movie plug-in, as the engine makes them.
std::unique_ptr<IMovieDecoder> Decoder() {
  std::string error;
  // On failure the decoder is null and `error` says why; each caller asserts on the pointer before
  // using it.
  auto decoder = CreateMovieDecoder(error);
  EXPECT_TRUE(decoder) << error;
  return decoder;
}

bool Open(IMovieDecoder& decoder, const std::string& bytes, std::string& error) {
  // Like the decoder's Open, this returns false on success and true on refusal, with the reason in
  // `error`; the in-memory file is handed over as a byte source the decoder owns.
  return decoder.Open(std::make_unique<CFileByteSource>(CMemoryFile::OpenBytes("m", bytes)), error);
}

TEST(FfmpegVideo, PicturesAndSoundOfAMovie) {
  auto movie = Decoder();
  ASSERT_TRUE(movie);
  IMovieDecoder& decoder = *movie;
  std::string error;
  ASSERT_FALSE(Open(decoder, Movie(), error)) << error;
  const CMovieInfo& info = decoder.Info();
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  EXPECT_DOUBLE_EQ(info.frameRate, 25);
  // The container may round the duration, so 50 ms either side of the 2 s made by ffmpeg is
  // allowed.
  EXPECT_NEAR(double(info.durationMs), 2000, 50);
  ASSERT_TRUE(info.hasSound);
  EXPECT_EQ(info.soundRate, 44100);
  EXPECT_EQ(info.soundChannels, 1);

  int pictures = 0;
  int64_t time = 0, duration = 0, last = -1;
  // BGRA at 32x24, half the movie's size in each direction, so ConvertPicture has to scale.
  std::vector<uint8_t> pixels(32 * 24 * 4);
  // DecodePicture returns false while it yields a picture and true at the end of the movie.
  while (!decoder.DecodePicture(time, duration)) {
    EXPECT_GT(time, last);
    EXPECT_EQ(duration, 40);
    last = time;
    // The post-increment compares before counting, so the eleventh picture (index 10) is the one
    // converted.
    if (pictures++ == 10) {
      ASSERT_FALSE(decoder.ConvertPicture(pixels.data(), 32 * 4, 32, 24));
      // Row 12, column 16: the middle of the 32x24 picture, 4 bytes per pixel.
      const uint8_t* p = &pixels[(12 * 32 + 16) * 4];
      EXPECT_LT(p[0], 30);  // B, G, R, A
      EXPECT_LT(p[1], 30);
      EXPECT_GT(p[2], 220);
      EXPECT_EQ(p[3], 255);
    }
  }
  EXPECT_EQ(pictures, 50);
  // The last of 50 pictures 40 ms apart starts at 49 * 40 = 1960 ms.
  EXPECT_EQ(last, 1960);

  int64_t bytes = 0;
  std::vector<char> buffer(8192);
  // ReadSound returns the bytes it wrote; the loop stops at the first return of zero or less.
  for (int got; (got = decoder.ReadSound(buffer.data(), int(buffer.size()))) > 0;) bytes += got;
  // A second is taken as 44100 * 2 bytes, one channel of two-byte samples, so about 176400 bytes
  // are expected.
  EXPECT_NEAR(double(bytes) / (44100 * 2), 2.0, 0.05);
}

TEST(FfmpegVideo, TheSoundCanBeReadWhileThePicturesAreDecoded) {
  auto movie = Decoder();
  ASSERT_TRUE(movie);
  IMovieDecoder& decoder = *movie;
  std::string error;
  ASSERT_FALSE(Open(decoder, Movie(), error)) << error;
  int64_t time = 0, duration = 0, bytes = 0;
  // 44100 * 2 / 25 = 3528 bytes, the sound of one 40 ms picture.
  std::vector<char> buffer(44100 * 2 / 25);  // one picture's worth
  int pictures = 0;
  while (!decoder.DecodePicture(time, duration)) {
    ++pictures;
    const int got = decoder.ReadSound(buffer.data(), int(buffer.size()));
    // A call may return zero or less when no sound is ready yet; only positive counts are added.
    if (got > 0) bytes += got;
  }
  EXPECT_EQ(pictures, 50);
  // The whole 2 s of sound still arrives when reads are interleaved with picture decoding.
  EXPECT_NEAR(double(bytes) / (44100 * 2), 2.0, 0.05);
}

TEST(FfmpegVideo, FilesThatAreNotPlayableMoviesAreRefused) {
  // With no codec options ffmpeg picks the format from the ".ogg" name: a file with a sound stream
  // and no pictures.
  const std::string tone = MakeFile({"sine=frequency=440:duration=1"}, {}, "tone.ogg");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "this is not a movie, only some text that no demuxer takes for one"},
      {"sound only", tone},
      {"first 200 bytes", Movie().substr(0, 200)},
  };
  for (const auto& c : cases) {
    // A fresh decoder for each case, so one refusal cannot affect the next.
    auto decoder = Decoder();
    ASSERT_TRUE(decoder);
    std::string error;
    EXPECT_TRUE(Open(*decoder, c.bytes, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A movie cut in half opens and ends early, or is refused; it is never read past its end.
  auto half = Decoder();
  ASSERT_TRUE(half);
  std::string error;
  // A refusal is accepted here; only when the half file opens are its pictures counted.
  if (!Open(*half, Movie().substr(0, Movie().size() / 2), error)) {
    int64_t time = 0, duration = 0;
    int pictures = 0;
    while (!half->DecodePicture(time, duration)) ++pictures;
    EXPECT_LT(pictures, 50);
  }
}

TEST(FfmpegVideo, OnlyTheEnginesContainersAreRead) {
  // 0.2 s at 25 fps gives 5 pictures of 32x24.
  const std::string picture = "testsrc=s=32x24:r=25:d=0.2";
  const struct {
    const char* what;
    std::string bytes;
    bool opens;
  } cases[] = {
      {"MP4", ReadFileBytes(SourceDir() / "fuzz/seeds/movie/h264-aac.mp4"), true},
      {"Ogg", ReadFileBytes(SourceDir() / "fuzz/seeds/movie/theora-vorbis.ogv"), true},
      {"AVI", ReadFileBytes(SourceDir() / "fuzz/seeds/movie/mjpeg.avi"), true},
      {"WebM", ReadFileBytes(SourceDir() / "fuzz/seeds/movie/alpha.webm"), true},
      {"MPEG", MakeFile({picture}, {"-c:v", "mpeg1video", "-f", "mpeg"}, "m.mpg"), true},
      {"WMV", MakeFile({picture}, {"-c:v", "wmv2", "-f", "asf"}, "m.wmv"), true},
      {"FLV", MakeFile({picture}, {"-c:v", "flv1", "-f", "flv"}, "m.flv"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards against a missing seed file or a failed ffmpeg run, which would otherwise read as a
    // refusal.
    ASSERT_FALSE(c.bytes.empty());
    auto decoder = Decoder();
    ASSERT_TRUE(decoder);
    std::string error;
    // Open returns false on success, so a container that should open expects false; FLV is made by
    // ffmpeg without trouble but must still be refused.
    EXPECT_EQ(Open(*decoder, c.bytes, error), !c.opens) << error;
    int64_t time = 0, duration = 0;
    // An accepted container must also give at least one picture.
    if (c.opens) EXPECT_FALSE(decoder->DecodePicture(time, duration));
  }
}

// MP4 files of 4 KB whose index boxes claim hundreds of millions of entries (found by fuzzing):
// refused while they are opened. The replay of the movie fuzz target shows that no allocation
// on the way passes 64 MiB.
TEST(FfmpegVideo, IndexBoxesClaimingMillionsOfEntriesAreRefused) {
  int inputs = 0;
  for (const auto& entry : fs::directory_iterator(SourceDir() / "fuzz" / "crashes" / "movie")) {
    // `rfind(prefix, 0)` tests only the start of the name, so just the files beginning with "oom-"
    // are replayed.
    if (entry.path().filename().string().rfind("oom-", 0) != 0) continue;
    SCOPED_TRACE(entry.path().filename().string());
    auto decoder = Decoder();
    ASSERT_TRUE(decoder);
    std::string error;
    EXPECT_TRUE(Open(*decoder, ReadFileBytes(entry.path()), error));
    EXPECT_FALSE(error.empty());
    ++inputs;
  }
  // An exact count, so a missing or renamed input fails the test instead of shrinking it.
  EXPECT_EQ(inputs, 3);
}

}  // namespace
}  // namespace sorbeth::test
