// The WAVE and Ogg Vorbis decoders on real files (sample counts, and PCM equal to sox's decode of
// the same file), on damaged and hostile files, and the intro-and-loop rule.
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "SoundFixtures.h"
#include "file/MemoryFile.h"
#include "sound/SoundLoaders.h"
#include "sound/Vorbis.h"
#include "sound/Wave.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

// Expected format and length of one file; the decoded size is frames × channels × bits / 8, so the
// mono 8-bit MsgType.wav must give 3697 × 1 × 1 = 3697 bytes.
struct SoundCase {
  const char* file;
  int rate;
  int channels;
  int bits;
  int64_t frames;
};

// Formats and lengths as the third-party data's README lists them.
const SoundCase kWaves[] = {
    {"wav/MsgType.wav", 22050, 1, 8, 3697},        {"wav/DownloadFinished.wav", 11025, 1, 8, 8637},
    {"wav/HubConnected.wav", 44100, 2, 16, 13375}, {"wav/PrivateMessage.wav", 22050, 2, 16, 13921},
    {"wav/pluck-pcm8.wav", 11025, 2, 8, 3307},     {"wav/pluck-pcm16.wav", 11025, 2, 16, 3307},
    {"wav/sndhdr.wav", 44100, 2, 16, 5},           {"wav/Front_Center.wav", 48000, 1, 16, 68545},
    {"wav/Noise.wav", 48000, 1, 16, 67579},        {"wav/question.wav", 44100, 2, 16, 2674},
    {"wav/chord-7.wav", 16000, 1, 16, 3703},
};

const SoundCase kVorbis[] = {
    {"ogg/bell.oga", 44100, 2, 16, 6151},
    {"ogg/dialog-information.oga", 44100, 2, 16, 2674},
    {"ogg/audio-channel-front-center.oga", 48000, 1, 16, 68545},
    {"ogg/audio-test-signal.oga", 48000, 1, 16, 67579},
    {"ogg/phone-outgoing-busy.oga", 8000, 1, 16, 23078},
    {"ogg/service-login.oga", 22050, 2, 16, 48066},
    {"ogg/camera-shutter.oga", 96000, 2, 16, 83734},
    {"ogg/message-new-instant.oga", 48000, 2, 16, 49221},
    {"ogg/alarm-clock-elapsed.oga", 48000, 2, 16, 294128},
};

// Resolves a test file under the "sound" directory of the shared test data.
fs::path SoundData(const std::string& file) {
  return SharedTestData() / "sound" / file;
}

// Open reports failure with a true result, so a null pointer here means the decoder refused the
// bytes; the refusal tests rely on exactly that.
template <class Decoder>
std::shared_ptr<Decoder> OpenBytes(const std::string& name, std::string bytes) {
  auto sound = std::make_shared<Decoder>();
  if (sound->Open(CMemoryFile::OpenBytes(name, std::move(bytes)))) return nullptr;
  return sound;
}

template <class Decoder>
void CheckAgainstSox(const SoundCase& c) {
  SCOPED_TRACE(c.file);
  auto sound = OpenBytes<Decoder>(c.file, ReadFileBytes(SoundData(c.file)));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetRate(), c.rate);
  EXPECT_EQ(sound->GetChannels(), c.channels);
  EXPECT_EQ(sound->GetBits(), c.bits);
  // Bytes per frame, e.g. 2 channels × 16 bits / 8 = 4.
  const int64_t frameBytes = c.channels * c.bits / 8;
  EXPECT_EQ(sound->GetTotalBytes(), c.frames * frameBytes);
  // Odd read sizes cut across frames and across the decoder's own packets.
  bool error = false;
  // Each read asks for 3000 frames' worth, 12000 bytes for 16-bit stereo, which rarely lines up
  // with the decoder's own block boundaries.
  const std::string pcm = ReadAll(*sound, 64 << 20, 3000 * static_cast<int>(frameBytes), &error);
  EXPECT_FALSE(error);
  EXPECT_EQ(static_cast<int64_t>(pcm.size()), c.frames * frameBytes);
  const std::string reference = SoxDecode(SoundData(c.file), c.bits);
  // An empty reference is taken as sox being unavailable; a file that genuinely decodes to nothing
  // would be skipped the same way.
  if (reference.empty()) GTEST_SKIP() << "sox is not installed";
  EXPECT_TRUE(pcm == reference) << "PCM differs from sox's decode";
}

TEST(Decoders, EveryWaveFileDecodesToSoxsPcm) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  for (const SoundCase& c : kWaves) CheckAgainstSox<CWave>(c);
}

TEST(Decoders, EveryVorbisFileDecodesToSoxsPcm) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  for (const SoundCase& c : kVorbis) CheckAgainstSox<CVorbis>(c);
}

TEST(Decoders, RewindPlaysTheSameBytesAgain) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  // One file of each format, both loaded through the standard loaders, whose Load returns false on
  // success.
  for (const char* file : {"ogg/alarm-clock-elapsed.oga", "wav/PrivateMessage.wav"}) {
    SCOPED_TRACE(file);
    std::shared_ptr<ISound> sound;
    ASSERT_FALSE(CSoundLoaders::CreateStandard()->Load(
        sound, CMemoryFile::OpenBytes(file, ReadFileBytes(SoundData(file)))));
    const std::string first = ReadAll(*sound);
    // Rewinding in the middle and at the end both start over.
    sound->Rewind();
    std::vector<char> part(1000);
    ASSERT_EQ(sound->Read(part.data(), 1000), 1000);
    sound->Rewind();
    EXPECT_TRUE(ReadAll(*sound) == first);
  }
}

// A mono WAVE file of 8000 Hz with `data` as its samples, in the format of tag `format` (1 PCM,
// 3 float), plain or wrapped in the extensible format with `subFormatTail` after its tag.
std::string WaveOf(int format, int bits, const std::string& data, bool extensible = false,
                   const std::string& subFormatTail =
                       std::string("\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71", 14)) {
  // Appends the low `bytes` bytes of `value`, least significant first; 8000 with 4 bytes gives
  // 0x40 0x1F 0x00 0x00.
  auto le = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  std::string fmt;
  // 0xfffe marks the extensible layout, where the real format tag moves into the sub-format
  // further down.
  le(fmt, extensible ? 0xfffe : format, 2);
  le(fmt, 1, 2);
  le(fmt, 8000, 4);
  // Average bytes per second for one channel at 8000 Hz, e.g. 24000 for 24-bit samples.
  le(fmt, 8000 * bits / 8, 4);
  le(fmt, bits / 8, 2);
  le(fmt, bits, 2);
  if (extensible) {
    // Extension size: 2 bytes of valid bits, 4 of channel mask and the 16-byte sub-format, made of
    // the 2-byte tag plus the 14-byte tail.
    le(fmt, 22, 2);
    le(fmt, bits, 2);
    le(fmt, 4, 4);  // front centre
    le(fmt, format, 2);
    fmt += subFormatTail;
  }
  std::string w = "RIFF";
  le(w, static_cast<uint32_t>(12 + fmt.size() + data.size()), 4);
  w += "WAVEfmt ";
  // The fmt chunk is 16 bytes plain or 40 extensible (16 + 2 for the extension size + 22).
  le(w, static_cast<uint32_t>(fmt.size()), 4);
  w += fmt + "data";
  le(w, static_cast<uint32_t>(data.size()), 4);
  return w + data;
}

// Writes each value in `bytes` little-endian bytes; 0xffff80 with 3 bytes becomes 80 ff ff, which
// a 24-bit reader sees as -128.
std::string Le(std::initializer_list<uint32_t> values, int bytes) {
  std::string out;
  for (uint32_t v : values) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  }
  return out;
}

// Stores each float as its IEEE bit pattern, little-endian, as WAVE float data expects.
std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (float f : values) out += Le({std::bit_cast<uint32_t>(f)}, 4);
  return out;
}

// Pairs bytes into little-endian signed samples; an odd trailing byte is dropped.
std::vector<int16_t> Samples16(const std::string& pcm) {
  std::vector<int16_t> samples;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(pcm[i]) |
                                           (static_cast<uint8_t>(pcm[i + 1]) << 8)));
  }
  return samples;
}

TEST(Decoders, WidePcmAndFloatWavesBecomeSixteenBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = 1.0f / 65536;  // half a 16-bit step
  const std::string pcm24 =
      Le({0, 127, 128, 0x123456, 0x7fffff, 0x800000, 0xffff80, 0xffff7f}, 3);
  // Each sample is v / 256 rounded: 127 → 0.496 → 0; 128 → 0.5 → 1; 0x7fffff rounds to 32768 and
  // is clipped to 32767; -128 (0xffff80) → -0.5 → 0; -129 → -0.504 → -1.
  const std::vector<int16_t> from24 = {0, 0, 1, 0x1234, 32767, -32768, 0, -1};
  const struct {
    const char* what;
    std::string file;
    std::vector<int16_t> samples;
  } cases[] = {
      {"24-bit integers round to the nearest, halves upward", WaveOf(1, 24, pcm24), from24},
      {"32-bit integers", WaveOf(1, 32, Le({0x7fffffff, 0x80000000, 0x8000, 0x7fff, 0xffff8000,
                                           0x12345678}, 4)),
       {32767, -32768, 1, 0, 0, 0x1234}},
      {"floats are scaled by 32768 and clipped",
       WaveOf(3, 32, Floats({0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f, nan, tiny, -tiny})),
       {0, 16384, -16384, 32767, -32768, 32767, -32768, 0, 1, -1}},
      {"extensible 24-bit", WaveOf(1, 24, pcm24, true), from24},
      {"extensible float", WaveOf(3, 32, Floats({0.25f, -1.0f}), true), {8192, -32768}},
      {"extensible 16-bit stays as it is", WaveOf(1, 16, Le({1, 0xfffe}, 2), true), {1, -2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sound = OpenBytes<CWave>("x.wav", c.file);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetBits(), 16);
    // The reported length is in 16-bit output bytes, not the source width, so eight 24-bit samples
    // count as 16 bytes.
    EXPECT_EQ(sound->GetTotalBytes(), static_cast<int64_t>(c.samples.size() * 2));
    // Reads of three samples cut across the conversion.
    EXPECT_EQ(Samples16(ReadAll(*sound, 1 << 20, 6)), c.samples);
    sound->Rewind();
    EXPECT_EQ(Samples16(ReadAll(*sound)), c.samples);
  }

  const struct {
    const char* what;
    std::string file;
  } refused[] = {
      {"64-bit floats", WaveOf(3, 64, std::string(16, '\0'))},
      {"16-bit floats", WaveOf(3, 16, std::string(4, '\0'))},
      {"ADPCM", WaveOf(2, 16, std::string(4, '\0'))},
      {"an extensible sub-format that is not PCM or float",
       WaveOf(1, 24, pcm24, true, std::string(14, '\x01'))},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(OpenBytes<CWave>("x.wav", c.file));
  }
  // An extensible format chunk cut short of its sub-format.
  std::string cut = WaveOf(1, 24, pcm24, true);
  // Offset 16 is the low byte of the fmt chunk's size (after "RIFF", the size, "WAVE" and "fmt ");
  // 18 instead of 40 leaves the sub-format outside the chunk.
  cut[16] = 18;  // the fmt chunk's size
  EXPECT_FALSE(OpenBytes<CWave>("x.wav", cut));
}

TEST(Decoders, ATwentyFourBitWaveDecodesToSoxsSixteenBits) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  const fs::path file = SoundData("wav/pluck-pcm24.wav");
  auto sound = OpenBytes<CWave>("x.wav", ReadFileBytes(file));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetRate(), 11025);
  EXPECT_EQ(sound->GetChannels(), 2);
  EXPECT_EQ(sound->GetBits(), 16);
  // 3307 stereo frames at 4 bytes each once narrowed to 16 bits.
  EXPECT_EQ(sound->GetTotalBytes(), 3307 * 4);
  const std::string pcm = ReadAll(*sound);
  // sox without dither rounds to the nearest value as the decoder does.
  CTempDir dir;
  const fs::path out = dir / "out.raw";
  // -D turns off sox's dither, so its rounding is deterministic and comparable byte for byte.
  if (RunCommand({"sox", file.string(), "-D", "-t", "raw", "-e", "signed", "-b", "16", "-L",
                  out.string()})
          .status != 0) {
    GTEST_SKIP() << "sox is not installed";
  }
  EXPECT_TRUE(pcm == ReadFileBytes(out)) << "PCM differs from sox's decode";
}

TEST(Decoders, TruncatedFilesAreRefusedOrEndCleanly) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  auto loaders = CSoundLoaders::CreateStandard();
  for (const auto& list : {std::vector<SoundCase>(std::begin(kWaves), std::end(kWaves)),
                           std::vector<SoundCase>(std::begin(kVorbis), std::end(kVorbis))}) {
    for (const SoundCase& c : list) {
      const std::string bytes = ReadFileBytes(SoundData(c.file));
      // Cuts inside the RIFF/Ogg headers, at 44 bytes (a plain WAVE header's length) and at
      // fractions of the file, ending one byte short.
      for (size_t cut : {size_t{0}, size_t{4}, size_t{12}, size_t{30}, size_t{44}, size_t{100},
                         bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(std::string(c.file) + " cut at " + std::to_string(cut));
        std::shared_ptr<ISound> sound;
        // A true result is a refusal, which is acceptable; only sounds that open are checked.
        if (loaders->Load(sound, CMemoryFile::OpenBytes(c.file, bytes.substr(0, cut)))) continue;
        // What opens reads no more than it claims, and ends.
        const std::string pcm = ReadAll(*sound);
        EXPECT_LE(static_cast<int64_t>(pcm.size()), sound->GetTotalBytes());
      }
    }
  }
}

// A WAVE file built field by field, to damage one field at a time.
struct WaveFields {
  uint16_t format = 1;
  uint16_t channels = 2;
  uint32_t rate = 22050;
  // -1 makes BuildWave derive the field from the others; any other value is written as given.
  int32_t averageRate = -1;  // -1: consistent
  int32_t blockAlign = -1;   // -1: consistent
  uint16_t bits = 16;
  uint32_t fmtSize = 16;
  int64_t dataSize = -1;  // -1: the bytes given
  std::string extraChunk;
  // 400 bytes are exactly 100 frames of the default 16-bit stereo format.
  std::string data = std::string(400, '\x01');
};

std::string BuildWave(const WaveFields& f) {
  auto le = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  // With the defaults, block = 2 × 2 = 4 and average = 22050 × 4 = 88200.
  const uint32_t block = f.blockAlign >= 0 ? f.blockAlign : f.channels * (f.bits / 8);
  const uint32_t average = f.averageRate >= 0 ? f.averageRate : f.rate * block;
  std::string w = "RIFF";
  // The RIFF size is left 0; the tests that open these files show the decoder does not depend on
  // it.
  le(w, 0, 4);
  // extraChunk sits between "WAVE" and "fmt ", so a damaged size there decides where the fmt chunk
  // is looked for.
  w += "WAVE" + f.extraChunk + "fmt ";
  le(w, f.fmtSize, 4);
  le(w, f.format, 2);
  le(w, f.channels, 2);
  le(w, f.rate, 4);
  le(w, average, 4);
  le(w, block, 2);
  le(w, f.bits, 2);
  // A size over 16 is padded with zeros; a smaller size still writes all 16 bytes, so only the
  // declared size is short.
  if (f.fmtSize > 16) w += std::string(f.fmtSize - 16, '\0');
  w += "data";
  le(w, static_cast<uint32_t>(f.dataSize >= 0 ? f.dataSize : f.data.size()), 4);
  return w + f.data;
}

TEST(Decoders, HostileWaveHeadersAreRefusedWithoutReadingOutside) {
  struct Case {
    const char* title;
    WaveFields fields;
  };
  auto with = [](auto change) {
    WaveFields f;
    change(f);
    return f;
  };
  const Case refused[] = {
      {"zero channels", with([](WaveFields& f) { f.channels = 0; })},
      {"six channels", with([](WaveFields& f) { f.channels = 6; })},
      {"rate zero", with([](WaveFields& f) { f.rate = 0; })},
      {"absurd rate", with([](WaveFields& f) { f.rate = 0x7fffffff; })},
      {"average rate that overflows 32 bits", with([](WaveFields& f) {
         // 0x80000000 × 4 wraps to 0 in 32 bits, so a stored average of 0 matches the wrapped
         // product and must still be refused.
         f.rate = 0x80000000u;
         f.averageRate = 0;
       })},
      {"wrong average rate", with([](WaveFields& f) { f.averageRate = 1234; })},
      {"wrong block align", with([](WaveFields& f) { f.blockAlign = 3; })},
      {"not PCM", with([](WaveFields& f) { f.format = 3; })},
      {"12 bits", with([](WaveFields& f) { f.bits = 12; })},
      {"fmt chunk too short", with([](WaveFields& f) { f.fmtSize = 8; })},
      {"chunk before fmt points past the file",
       with([](WaveFields& f) { f.extraChunk = std::string("LIST\xff\xff\xff\x7f", 8); })},
      {"chunk before fmt of 4 GB",
       with([](WaveFields& f) { f.extraChunk = std::string("junk\xff\xff\xff\xff", 8); })},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.title);
    EXPECT_FALSE(OpenBytes<CWave>("x.wav", BuildWave(c.fields)));
  }
  using namespace std::string_literals;
  for (const std::string& bytes : {""s, "RIFF"s, "RIFF\0\0\0\0WAVE"s, "RIFF\0\0\0\0WAVEfmt "s,
                                   "RIFX\0\0\0\0WAVEfmt \x10\0\0\0"s}) {
    EXPECT_FALSE(OpenBytes<CWave>("x.wav", bytes)) << bytes.size();
  }
}

TEST(Decoders, WaveDataLongerThanTheFilePlaysWhatIsThere) {
  WaveFields f;
  f.dataSize = 0x7fffffff;
  // 402 bytes are 100 frames of 4 bytes plus 2, and the partial frame is dropped.
  f.data = std::string(402, '\x05');  // 100 frames and half of one
  auto sound = OpenBytes<CWave>("x.wav", BuildWave(f));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetTotalBytes(), 400);
  EXPECT_EQ(ReadAll(*sound), std::string(400, '\x05'));

  // An 18-byte fmt chunk and a chunk between fmt and data are stepped over.
  WaveFields g;
  // Two zero bytes follow the usual 16 fmt fields and must be skipped to reach the data chunk.
  g.fmtSize = 18;
  auto other = OpenBytes<CWave>("y.wav", BuildWave(g));
  ASSERT_TRUE(other);
  EXPECT_EQ(ReadAll(*other), g.data);
}

TEST(Decoders, DamagedVorbisIsRefused) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  std::string bytes = ReadFileBytes(SoundData("ogg/bell.oga"));
  EXPECT_FALSE(OpenBytes<CVorbis>("x.ogg", std::string(bytes.size(), '\0')));
  EXPECT_FALSE(OpenBytes<CVorbis>("x.ogg", "OggS"));
  // A damaged identification header.
  std::string broken = bytes;
  // Bytes 28–57 follow the 27-byte first page header and its one-byte segment table, where the
  // 30-byte identification packet sits.
  for (size_t i = 28; i < 58 && i < broken.size(); ++i) broken[i] = '\x7f';
  EXPECT_FALSE(OpenBytes<CVorbis>("x.ogg", broken));
}

TEST(Decoders, CorruptedVorbisPagesStopOrEndTheStream) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  const std::string bytes = ReadFileBytes(SoundData("ogg/alarm-clock-elapsed.oga"));
  for (size_t at : {bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4}) {
    std::string damaged = bytes;
    // XOR with 0x5a over 2000 bytes at a quarter, half and three quarters of the file damages
    // several pages after the headers.
    for (size_t i = at; i < at + 2000 && i < damaged.size(); ++i) damaged[i] ^= 0x5a;
    auto sound = OpenBytes<CVorbis>("x.ogg", damaged);
    if (!sound) continue;
    const std::string pcm = ReadAll(*sound);
    // Damaged pages may yield some extra output, so up to 1 MiB beyond the stated total is
    // tolerated; the read must still end.
    EXPECT_LE(static_cast<int64_t>(pcm.size()), sound->GetTotalBytes() + 1024 * 1024);
  }
}

TEST(Decoders, LoopPartNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"theme_a.ogg", "theme_b.ogg"},
      {"bgm\\theme_a.ogg", "bgm\\theme_b.ogg"},
      {"theme_a", "theme_b"},
      {"a_a.b\\x.wav", ""},
      {"theme.ogg", ""},
      {"theme_b.ogg", ""},
      {"_a.ogg", "_b.ogg"},
      {"theme_A.ogg", ""},
  };
  // Only a lower-case "_a" ending the last path component's stem becomes "_b"; a missing extension
  // is allowed, and any other name gives "".
  for (const auto& [name, loop] : cases) EXPECT_EQ(LoopPartName(name), loop) << name;
}

TEST(Decoders, AnIntroContinuesIntoItsLoopPartWithinOneRead) {
  auto files = std::make_shared<CMemoryFile::Files>();
  (*files)["se\\x_a.wav"] = MakeWave16(Stereo(10, 1, 1), 2, 22050);
  (*files)["se\\x_b.wav"] = MakeWave16(Stereo(6, 2, 2), 2, 22050);
  (*files)["se\\y_a.wav"] = MakeWave16(Stereo(10, 1, 1), 2, 22050);
  (*files)["se\\y_b.wav"] = MakeWave16(Stereo(6, 2, 2), 2, 44100);  // another rate
  auto open = [&](const std::string& name) {
    auto file = std::make_shared<CMemoryFile>(files);
    auto sound = std::make_shared<CWave>();
    // Both Open calls report failure as true; the || stops at the first failure.
    EXPECT_FALSE(file->Open(name) || sound->Open(file));
    return sound;
  };
  auto x = open("se\\x_a.wav");
  std::vector<int16_t> pcm(64);
  // 10 frames of the intro and 6 of the loop part arrive in one read, then the end.
  EXPECT_EQ(x->Read(pcm.data(), 100), 64);
  EXPECT_EQ(pcm[19], 1);
  EXPECT_EQ(pcm[20], 2);
  EXPECT_TRUE(x->InLoopPart());
  // Rewinding starts the loop part over, not the intro.
  x->Rewind();
  EXPECT_EQ(x->Read(pcm.data(), 100), 24);
  EXPECT_EQ(pcm[0], 2);
  // After the switch, the total still reports 40 bytes, the intro's 10 frames × 4.
  EXPECT_EQ(x->GetTotalBytes(), 40);

  // A loop part of another format is not taken: the sound stays on its intro.
  auto y = open("se\\y_a.wav");
  // The 44100 Hz loop part is passed over, so only the intro's 40 bytes come out.
  EXPECT_EQ(y->Read(pcm.data(), 100), 40);
  EXPECT_FALSE(y->InLoopPart());
  y->Rewind();
  EXPECT_EQ(y->Read(pcm.data(), 100), 40);
  EXPECT_EQ(pcm[0], 1);
}

TEST(Decoders, AVorbisIntroContinuesIntoItsVorbisLoopPart) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  const std::string intro = ReadFileBytes(SoundData("ogg/message-new-instant.oga"));
  const std::string loop = ReadFileBytes(SoundData("ogg/alarm-clock-elapsed.oga"));
  auto files = std::make_shared<CMemoryFile::Files>(
      CMemoryFile::Files{{"m_a.ogg", intro}, {"m_b.ogg", loop}});
  auto file = std::make_shared<CMemoryFile>(files);
  ASSERT_FALSE(file->Open("m_a.ogg"));
  CVorbis sound;
  ASSERT_FALSE(sound.Open(file));
  const std::string pcm = ReadAll(sound);
  // 49221 intro frames then 294128 loop frames, 4 bytes each for 16-bit stereo.
  EXPECT_EQ(pcm.size(), (49221u + 294128u) * 4);
  auto alone = OpenBytes<CVorbis>("m.ogg", loop);
  // Everything after the intro's 49221 × 4 bytes must match the loop file decoded on its own.
  EXPECT_TRUE(pcm.substr(49221u * 4) == ReadAll(*alone));
}

}  // namespace
}  // namespace sorbeth::test
