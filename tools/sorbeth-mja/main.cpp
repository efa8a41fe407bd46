// sorbeth-mja: makes ".mja" frame-sequence animations from a movie or from a folder of PNG frames.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "file/AtomicFile.h"
#include "graphics/GraphicLoader.h"
#include "graphics/Png.h"
#include "graphics/Surface.h"
#include "platform/MovieDecoder.h"
#include "video/Mja.h"
#include "video/MjaWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace sorbeth;

// Exit statuses as the help text gives them: 1 when the input cannot be read or the output
// written, 2 for bad arguments; success returns 0 directly.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Rate used for a folder of PNG frames when --fps is not given, since a folder states no rate of
// its own.
constexpr uint32_t kFolderFps = 30;
// A movie of unknown rate is sampled at this rate unless --fps says otherwise.
constexpr uint32_t kMovieFps = 30;

const char kHelp[] =
    "Usage: sorbeth-mja [options] INPUT OUTPUT.mja\n"
    "\n"
    "Makes a frame-sequence animation for the video tag's layers. INPUT is a movie file (any\n"
    "format the FFmpeg libraries read) or a folder of PNG frames, taken in the order of their\n"
    "names; every frame must have the size of the first. Each frame is stored as a JPEG picture\n"
    "and, when the animation has alpha, a grey JPEG of its alpha plane.\n"
    "\n"
    "Options:\n"
    "  --fps N        frames per second, 1 to 1000 (default: the movie's rate rounded, 30 for\n"
    "                 a folder or a movie that does not state one); a movie is sampled at N\n"
    "  --quality Q    JPEG quality, 1 to 100 (default 90)\n"
    "  --alpha        store alpha planes (default: when a PNG frame has transparency or the\n"
    "                 movie's pictures carry it)\n"
    "  --no-alpha     store no alpha planes: the animation is drawn opaque\n"
    "  --max-frames N stop after N frames\n"
    "  --help         show this text\n"
    "\n"
    "The file is written to a temporary file beside OUTPUT and renamed when complete.\n"
    "Exit status: 0 done, 1 the input could not be read or the output written, 2 bad arguments.\n";

// Filled by ParseOptions; fps 0 and alpha -1 leave the choice to the input, and maxFrames -1 means
// no frame limit.
struct COptions {
  uint32_t fps = 0;  // 0: from the input
  int quality = 90;
  int alpha = -1;  // -1: from the input
  long maxFrames = -1;
  std::string input;
  std::string output;
};

// Returns true on failure, like the other helpers here: an empty text, trailing characters such as
// "12x", or a value outside low..high. A 30-digit number saturates in strtol and then fails the
// range check.
bool ParseNumber(const std::string& text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return text.empty() || *end != '\0' || value < low || value > high;
}

// Reads the arguments; true on a usage error (with its message printed).
bool ParseOptions(int argc, char** argv, COptions& options, bool& help) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Consumes the next argument by advancing i, so the loop skips it; a missing or bad value
    // prints the accepted range and reports a usage error.
    auto value = [&](long low, long high, long& out) {
      if (i + 1 >= argc || ParseNumber(argv[++i], low, high, out)) {
        std::fprintf(stderr, "sorbeth-mja: %s needs a number from %ld to %ld\n", arg.c_str(), low,
                     high);
        return true;
      }
      return false;
    };
    long number = 0;
    // --help ends parsing at once, so any arguments after it are not checked.
    if (arg == "--help" || arg == "-h") {
      help = true;
      return false;
    } else if (arg == "--fps") {
      if (value(1, CMja::kMaxFrameRate, number)) return true;
      options.fps = static_cast<uint32_t>(number);
    } else if (arg == "--quality") {
      if (value(1, 100, number)) return true;
      options.quality = static_cast<int>(number);
    } else if (arg == "--max-frames") {
      if (value(1, 1000000, number)) return true;
      options.maxFrames = number;
    } else if (arg == "--alpha") {
      options.alpha = 1;
    } else if (arg == "--no-alpha") {
      options.alpha = 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "sorbeth-mja: unknown option %s (see --help)\n", arg.c_str());
      return true;
    } else {
      positional.push_back(arg);
    }
  }
  // Exactly two positional arguments are required; a repeated option simply overrides its earlier
  // value.
  if (positional.size() != 2) {
    std::fprintf(stderr, "sorbeth-mja: give INPUT and OUTPUT (see --help)\n");
    return true;
  }
  options.input = positional[0];
  options.output = positional[1];
  return false;
}

// Grey PNG frames load as coverage only; they become opaque grey pictures.
std::shared_ptr<CSurface> AsColour(std::shared_ptr<CSurface> frame) {
  // Only single-channel frames are converted; every other format is returned unchanged.
  if (frame->GetPixelBits() != ISurface::PIXEL_A8) return frame;
  auto colour = std::make_shared<CSurface>();
  // Init returns true on failure; the null result is then reported by LoadPng as an unreadable
  // PNG.
  if (colour->Init(frame->GetWidth(), frame->GetHeight(), ISurface::PIXEL_X8R8G8B8, 0)) {
    return nullptr;
  }
  for (int y = 0; y < frame->GetHeight(); ++y) {
    const uint8_t* in = frame->GetLine(y);
    uint8_t* out = colour->GetLine(y);
    for (int x = 0; x < frame->GetWidth(); ++x) {
      // Each 8-bit source value fills the three colour bytes of a 4-byte pixel and the fourth byte
      // is set to 255, so a grey PNG never counts as having alpha.
      out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = in[x];
      out[4 * x + 3] = 255;
    }
  }
  return colour;
}

bool LoadPng(const fs::path& path, std::shared_ptr<CSurface>& frame, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  CMemoryImageStream stream(std::move(bytes));
  frame = std::make_shared<CSurface>();
  // The whole file has already been read here; reaching end of file is expected, and any other
  // stream error means the read failed.
  if (!in.good() && !in.eof()) {
    error = "cannot read " + path.string();
    return true;
  }
  // The assignment replaces frame with its colour version, and a null result from AsColour is
  // handled like a failed decode.
  if (CPng().Load(frame.get(), stream) || !(frame = AsColour(frame))) {
    error = path.string() + " is not a PNG image the engine reads";
    return true;
  }
  return false;
}

bool ConvertFolder(const COptions& options, std::string& bytes, int& count, std::string& error) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(options.input)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (entry.is_regular_file() && extension == ".png") names.push_back(entry.path());
  }
  // Paths sort by their text, so frames come in name order: "f10.png" sorts before "f2.png", and
  // names need zero padding to play in numeric order.
  std::sort(names.begin(), names.end());
  // Truncating before loading means only the first maxFrames files are read at all.
  if (options.maxFrames > 0 && names.size() > size_t(options.maxFrames)) {
    names.resize(size_t(options.maxFrames));
  }
  if (names.empty()) {
    error = "no PNG frames in " + options.input;
    return true;
  }
  // The alpha flag needs every frame's format before the first is written.
  std::vector<std::shared_ptr<CSurface>> frames;
  bool anyAlpha = false;
  for (const fs::path& name : names) {
    std::shared_ptr<CSurface> frame;
    if (LoadPng(name, frame, error)) return true;
    if (!frames.empty() && (frame->GetWidth() != frames[0]->GetWidth() ||
                            frame->GetHeight() != frames[0]->GetHeight())) {
      error = name.string() + " is not the size of the first frame";
      return true;
    }
    // Only frames loaded as A8R8G8B8 set the default alpha flag; X8R8G8B8 frames, including
    // converted grey ones, do not.
    anyAlpha |= frame->GetPixelBits() == ISurface::PIXEL_A8R8G8B8;
    frames.push_back(std::move(frame));
  }
  // An explicit --alpha or --no-alpha overrides what the frames carry.
  CMjaWriter writer(options.fps ? options.fps : kFolderFps,
                    options.alpha < 0 ? anyAlpha : options.alpha == 1);
  for (size_t i = 0; i < frames.size(); ++i) {
    if (writer.AddPicture(*frames[i], options.quality)) {
      error = "cannot encode " + names[i].string();
      return true;
    }
  }
  bytes = writer.Bytes();
  count = writer.FrameCount();
  return false;
}

// A disk file as the movie decoder reads it.
class CDiskByteSource : public IByteSource {
 public:
  // Takes ownership of an opened file and closes it on destruction.
  explicit CDiskByteSource(FILE* file) : file_(file) {}
  ~CDiskByteSource() override { std::fclose(file_); }
  int64_t Read(void* buffer, size_t count) override {
    const size_t got = std::fread(buffer, 1, count, file_);
    // Zero bytes is an error only when the stream's error flag is set; otherwise zero means end of
    // file.
    return got == 0 && std::ferror(file_) ? -1 : static_cast<int64_t>(got);
  }
  // Returns true on failure, matching the convention of the other helpers here.
  bool Seek(int64_t offset) override { return fseeko(file_, offset, SEEK_SET) != 0; }
  // Finds the size by seeking to the end and back, so the read position is unchanged afterwards;
  // -1 when the end cannot be reached.
  int64_t Size() override {
    const off_t here = ftello(file_);
    if (fseeko(file_, 0, SEEK_END) != 0) return -1;
    const off_t size = ftello(file_);
    fseeko(file_, here, SEEK_SET);
    return size;
  }

 private:
  FILE* file_;
};

bool ConvertMovie(const COptions& options, std::string& bytes, int& count, std::string& error) {
  std::unique_ptr<IMovieDecoder> decoder = CreateMovieDecoder(error);
  if (!decoder) return true;
  IMovieDecoder& movie = *decoder;
  FILE* file = std::fopen(options.input.c_str(), "rb");
  if (!file) {
    error = "cannot open " + options.input;
    return true;
  }
  // The byte source, and with it the open file, is handed to the decoder, which now owns it.
  if (movie.Open(std::make_unique<CDiskByteSource>(file), error)) {
    error = options.input + ": " + error;
    return true;
  }
  movie.DiscardSound();
  const CMovieInfo& info = movie.Info();
  uint32_t fps = options.fps;
  if (fps == 0) {
    // A stated rate is rounded, e.g. 29.97 gives 30 and 23.976 gives 24; a rate of 0 or less falls
    // back to kMovieFps. The clamp keeps the result inside the range --fps accepts.
    fps = info.frameRate > 0 ? static_cast<uint32_t>(std::lround(info.frameRate)) : kMovieFps;
    fps = std::clamp<uint32_t>(fps, 1, CMja::kMaxFrameRate);
  }
  CMjaWriter writer(fps, options.alpha < 0 ? info.alpha : options.alpha == 1);
  CSurface picture;
  // One surface is reused for every frame: each picture is converted into it and encoded before
  // the next one overwrites it.
  if (picture.Init(info.width, info.height, ISurface::PIXEL_A8R8G8B8, 0)) {
    error =
        "cannot hold pictures of " + std::to_string(info.width) + "x" + std::to_string(info.height);
    return true;
  }
  // Output frame k shows the movie's picture of the moment k / fps seconds: the decoder moves on
  // while that moment lies past the end of its current picture.
  int64_t time = 0, duration = 0;
  // Times and durations are in milliseconds, as "at" below is; a movie that yields no first
  // picture is an error.
  if (movie.DecodePicture(time, duration)) {
    error = options.input + ": no picture could be decoded";
    return true;
  }
  // Without --max-frames the loop runs until the decoder has no further picture.
  for (long k = 0; options.maxFrames < 0 || k < options.maxFrames; ++k) {
    const double at = 1000.0 * static_cast<double>(k) / fps;
    bool ended = false;
    // Example at 30 fps: frame k=3 falls at 100 ms; if the current picture starts at 80 with
    // duration 40 it ends at 120, so nothing is decoded and that picture is used again. A source
    // faster than fps has pictures skipped here; a slower one has them repeated.
    while (at >= static_cast<double>(time + duration)) {
      int64_t nextTime = 0, nextDuration = 0;
      if (movie.DecodePicture(nextTime, nextDuration)) {
        ended = true;
        break;
      }
      time = nextTime;
      duration = nextDuration;
    }
    // The movie's end finishes the animation normally, keeping the frames already added.
    if (ended) break;
    if (movie.ConvertPicture(picture.GetLine(0), picture.GetPitch(), info.width, info.height) ||
        writer.AddPicture(picture, options.quality)) {
      error = "cannot convert the picture of " + std::to_string(std::lround(at)) + " ms";
      return true;
    }
  }
  bytes = writer.Bytes();
  count = writer.FrameCount();
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  COptions options;
  bool help = false;
  if (ParseOptions(argc, argv, options, help)) return kExitUsage;
  if (help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::string bytes, error;
  int count = 0;
  std::error_code ec;
  // An error while checking the input counts as "not a directory", so the movie path then reports
  // that the file cannot be opened.
  const bool folder = fs::is_directory(options.input, ec);
  if (folder ? ConvertFolder(options, bytes, count, error)
             : ConvertMovie(options, bytes, count, error)) {
    std::fprintf(stderr, "sorbeth-mja: %s\n", error.c_str());
    return kExitFailure;
  }
  // The animation is held whole in memory and written only after every frame succeeded, so a
  // failed conversion writes no output file.
  if (WriteFileAtomically(options.output, bytes)) {
    std::fprintf(stderr, "sorbeth-mja: cannot write %s\n", options.output.c_str());
    return kExitFailure;
  }
  std::printf("sorbeth-mja: %s: %d frames, %zu bytes\n", options.output.c_str(), count,
              bytes.size());
  return 0;
}
