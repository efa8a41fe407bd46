// The page check in front of libvorbisfile: chains of real Ogg Vorbis files taken apart page by
// page and put together again, sound and damaged, and the damaged inputs that made the library
// crash or leak, decoded and rewound as the engine does.
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "file/MemoryFile.h"
#include "sound/OggChain.h"
#include "sound/Vorbis.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

// The pages of a file, in order, each as its bytes.
std::vector<std::string> Pages(const std::string& bytes) {
  std::vector<std::string> pages;
  COggPage page;
  for (size_t at = 0; ReadOggPage(bytes, at, page); at += page.size) {
    pages.push_back(bytes.substr(at, page.size));
  }
  EXPECT_FALSE(pages.empty());
  return pages;
}

std::string Join(const std::vector<std::string>& pages, size_t from = 0, size_t to = SIZE_MAX) {
  std::string bytes;
  for (size_t i = from; i < pages.size() && i < to; ++i) bytes += pages[i];
  return bytes;
}

std::string Sound(const char* name) {
  return ReadFileBytes(SharedTestData() / "sound" / "ogg" / name);
}

// The PCM of a whole decode, then of a second decode after a rewind; the two must be equal.
struct Decoded {
  bool opened = false;
  int64_t totalBytes = 0;
  std::string pcm;
};

Decoded Decode(const std::string& bytes) {
  Decoded d;
  CVorbis sound;
  if (sound.Open(CMemoryFile::OpenBytes("x.ogg", bytes))) return d;
  d.opened = true;
  d.totalBytes = sound.GetTotalBytes();
  d.pcm = ReadAll(sound);
  sound.Rewind();
  EXPECT_TRUE(ReadAll(sound) == d.pcm) << "a rewind plays the same bytes again";
  return d;
}

TEST(OggChain, SoundFilesAndChainsAreKeptWhole) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  // Two links of one format (48 kHz mono): the chain plays both, one after the other.
  const std::string first = Sound("audio-channel-front-center.oga");
  const std::string second = Sound("audio-test-signal.oga");
  const std::string chain = first + second;
  EXPECT_EQ(SoundVorbisLength(first), first.size());
  EXPECT_EQ(SoundVorbisLength(chain), chain.size());
  const Decoded d = Decode(chain);
  ASSERT_TRUE(d.opened);
  EXPECT_EQ(d.totalBytes, (68545 + 67579) * 2);
  EXPECT_EQ(static_cast<int64_t>(d.pcm.size()), d.totalBytes);
}

TEST(OggChain, TheSoundStartsUntilTheFirstDamage) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  const std::string bell = Sound("bell.oga");  // 44.1 kHz stereo, 4 pages
  const std::string mono = Sound("audio-channel-front-center.oga");
  const std::vector<std::string> p = Pages(mono);  // 6 pages; the headers end on page 1
  const std::vector<std::string> q = Pages(Sound("audio-test-signal.oga"));
  ASSERT_EQ(p.size(), 6u);
  std::string badSum = p[3];
  badSum[badSum.size() - 1] ^= 0x20;
  const struct {
    const char* what;
    std::string bytes;
    size_t kept;
  } cases[] = {
      {"a link of another format ends the sound", bell + mono, bell.size()},
      {"a page with a bad checksum", Join(p, 0, 3) + badSum + Join(p, 4), Join(p, 0, 3).size()},
      {"bytes between pages", Join(p, 0, 2) + "junk" + Join(p, 2), Join(p, 0, 2).size()},
      {"junk after the last page", mono + std::string(100, 'x'), mono.size()},
      {"a page missing", Join(p, 0, 3) + Join(p, 4), Join(p, 0, 3).size()},
      {"a page sent twice", Join(p, 0, 3) + p[2] + Join(p, 3), Join(p, 0, 3).size()},
      {"a link that begins before the one before has ended", Join(p, 0, 3) + Join(q),
       Join(p, 0, 3).size()},
      // The pattern of the inputs that crashed the library: pages of the first link again after
      // the second has begun.
      {"a page of the first link inside the second", mono + Join(q, 0, 2) + p[3] + Join(q, 2),
       mono.size() + Join(q, 0, 2).size()},
      {"a link whose headers are cut", mono + Join(q, 0, 1), mono.size()},
      {"a link with the serial number of an earlier one", mono + Join(q) + mono,
       mono.size() + Join(q).size()},
      {"headers only", Join(p, 0, 2), Join(p, 0, 2).size()},
      {"headers cut", Join(p, 0, 1), 0},
      {"no beginning of stream", Join(p, 1), 0},
      {"a file cut inside a page", mono.substr(0, mono.size() - 10), Join(p, 0, 5).size()},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SoundVorbisLength(c.bytes), c.kept);
    // What is kept decodes, and a rewind starts it over.
    const Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.opened, c.kept > 0);
    EXPECT_LE(static_cast<int64_t>(d.pcm.size()), d.totalBytes);
  }
}

// The damaged chains that crashed libvorbisfile (a negative memmove after the first pass) or made
// it lose the headers of a link: decoded, rewound and decoded again, with nothing lost (the leak
// check at exit looks).
TEST(OggChain, DamagedChainsFoundByFuzzingDecodeAndRewind) {
  int inputs = 0;
  for (const auto& entry : fs::directory_iterator(SourceDir() / "fuzz" / "crashes" / "sound")) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = ReadFileBytes(entry.path());
    const Decoded d = Decode(bytes);
    if (d.opened) {
      EXPECT_LE(static_cast<int64_t>(d.pcm.size()), d.totalBytes);
    }
    ++inputs;
  }
  EXPECT_GE(inputs, 6);
}

}  // namespace
}  // namespace sorbeth::test
