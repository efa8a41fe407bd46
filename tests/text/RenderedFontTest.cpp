// Pre-rendered fonts: the index arithmetic of ".rft" files, glyphs read from a small file written
// here, the spaces a file may leave out, and damaged files.
#include <gtest/gtest.h>

#include <map>

#include "file/MemoryFile.h"
#include "graphics/Png.h"
#include "support/ImageSupport.h"
#include "support/TestSupport.h"
#include "text/RenderedFont.h"

namespace sorbeth::test {
namespace {

struct CIndexCase {
  RftMagic magic;
  bool unicode;
  uint32_t code;
  int64_t number;  // -1: outside the ranges
};

TEST(RenderedFontFormat, EntryNumbersFollowTheCodeRanges) {
  const CIndexCase cases[] = {
      {RftMagic::kRft0, false, 32, -1},
      {RftMagic::kRft0, false, 33, 0},
      {RftMagic::kRft0, false, 126, 93},
      {RftMagic::kRft0, false, 160, -1},
      {RftMagic::kRft0, false, 161, 94},
      {RftMagic::kRft0, false, 0x8140, -1},  // rft0 starts its double bytes one code later
      {RftMagic::kRft0, false, 0x8141, 157},
      {RftMagic::kRft0, false, 0xE040, 157 + 7868},
      {RftMagic::kRft0, false, 0xF9FC, 94 + 63 + 7868 + 2661 + 2492},
      {RftMagic::kRft0, false, 0xF9FD, -1},
      {RftMagic::kRft1, false, 0x8140, 157},
      {RftMagic::kRft2, false, 0xF040, 157 + 7869 + 2661},
      {RftMagic::kRft3, false, 0, 0},
      {RftMagic::kRft3, false, 33, 1},
      {RftMagic::kRft3, false, 0x8140, 158},
      {RftMagic::kRft3, true, 0, 0},
      {RftMagic::kRft3, true, 127, -1},
      {RftMagic::kRft3, true, 128, 95},
      {RftMagic::kRft3, true, 0x3042, 95 + 0x3042 - 128},
      {RftMagic::kRft3, true, 0xD800, -1},
      {RftMagic::kRft3, true, 0xE000, 95 + 55168},
      {RftMagic::kRft3, true, 0xFFFF, 95 + 55168 + 8191},
      {RftMagic::kNone, false, 65, -1},
  };
  for (const CIndexCase& c : cases) {
    uint32_t number = 0;
    const bool found = RftEntryNumber(c.magic, c.unicode, c.code, number);
    EXPECT_EQ(found ? int64_t{number} : -1, c.number)
        << "magic " << static_cast<int>(c.magic) << " unicode " << c.unicode << " code " << c.code;
  }
  EXPECT_EQ(RftEntryPosition(3), 4u + 24);
  EXPECT_EQ(ParseRftMagic("rft2...."), RftMagic::kRft2);
  EXPECT_EQ(ParseRftMagic("rft4"), RftMagic::kNone);
  EXPECT_EQ(ParseRftMagic("rft"), RftMagic::kNone);
}

// A ".rft" file: the magic, an index of `entries` entries, and the glyph bytes given by entry
// number. Entries not given are empty.
std::string MakeRft(const std::string& magic, uint32_t entries,
                    const std::map<uint32_t, std::string>& glyphs) {
  std::string index(entries * 8, '\0');
  std::string data;
  const uint32_t base = 4 + entries * 8;
  for (const auto& [number, bytes] : glyphs) {
    const uint32_t offset = base + static_cast<uint32_t>(data.size());
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) {
      index[number * 8 + i] = static_cast<char>(offset >> (8 * i));
      index[number * 8 + 4 + i] = static_cast<char>(length >> (8 * i));
    }
    data += bytes;
  }
  return magic + index + data;
}

// A coverage glyph image: a diagonal ramp.
std::unique_ptr<CSurface> GlyphImage(int width, int height) {
  return MakeImage(width, height, ISurface::PIXEL_A8,
                   [](int x, int y) { return static_cast<uint32_t>((x * 16 + y * 8) & 0xFF); });
}

class RenderedFont : public ::testing::Test {
 protected:
  RenderedFont() { CRenderedFontFile::ForgetHeaders(); }
  ~RenderedFont() override { CRenderedFontFile::ForgetHeaders(); }

  CRenderedFontFile::Opener Opener() {
    return [this](const std::string& name) -> std::unique_ptr<CFile> {
      auto it = files.find(name);
      if (it == files.end()) return nullptr;
      return CMemoryFile::OpenBytes(name, it->second)->Clone(true);
    };
  }

  std::map<std::string, std::string> files;
};

TEST_F(RenderedFont, UnicodeFileWithHeaderDrawsItsGlyphsAndSpaces) {
  const uint32_t entries = 1 + 94 + 55168 + 8192;
  const std::string header =
      "[FONT]\nCHARSET=UTF-8\nSTRIKEOUT_SIZE=2\nSTRIKEOUT_POSITION=11\nUNDERSCORE_SIZE=1\n"
      "UNDERSCORE_POSITION=21\nCOLOR_32=0\n";
  const auto a = GlyphImage(12, 24);
  const auto hiragana = GlyphImage(24, 24);
  files["gothic_24.rft"] = MakeRft(
      "rft3", entries,
      {{0, header}, {1 + 'A' - 33, EncodeImage(*a)}, {95 + 0x3042 - 128, EncodeImage(*hiragana)}});
  CRenderedFont font(Opener());
  font.SetEncoding(kUtf8);
  ASSERT_FALSE(font.Select("gothic", 128, 24, false, false));
  EXPECT_EQ(font.GetStrikeoutThickness(), 2);
  EXPECT_EQ(font.GetStrikeoutRow(), 11);
  EXPECT_EQ(font.GetUnderlineThickness(), 1);
  EXPECT_EQ(font.GetUnderlineRow(), 21);
  EXPECT_FALSE(font.IsColor32());

  CGlyphBitmap glyph;
  ASSERT_FALSE(font.GetGlyph(0x3042, glyph));
  EXPECT_EQ(glyph.advance, 24);
  EXPECT_EQ(glyph.cellHeight, 24);
  ASSERT_FALSE(font.GetGlyph('A', glyph));
  EXPECT_EQ(glyph.advance, 12);
  EXPECT_EQ(glyph.bytesPerPixel, 1);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 12; ++x)
      ASSERT_EQ(glyph.bits[y * glyph.pitch + x], a->GetLine(y)[x]) << x << "," << y;
  // Spaces the file leaves out are empty cells; other missing codes have no glyph.
  ASSERT_FALSE(font.GetGlyph(' ', glyph));
  EXPECT_EQ(glyph.advance, 12);
  EXPECT_EQ(glyph.width, 0);
  ASSERT_FALSE(font.GetGlyph(0x3000, glyph));
  EXPECT_EQ(glyph.advance, 24);
  EXPECT_TRUE(font.GetGlyph('B', glyph));
  EXPECT_TRUE(font.GetGlyph(0xD800, glyph));  // outside every range
  // Other sizes are other files.
  EXPECT_TRUE(font.Select("gothic", 128, 16, false, false));
  EXPECT_EQ(font.GetFileName(), "gothic_24.rft");
}

TEST_F(RenderedFont, ShiftJisFileWithoutHeaderIsFoundByItsLetterA) {
  const uint32_t entries = 94 + 63 + 7868 + 2661 + 2493;
  files["mincho_20.rft"] = MakeRft("rft0", entries, {{'A' - 33, EncodeImage(*GlyphImage(10, 20))}});
  CRenderedFont font(Opener());
  ASSERT_FALSE(font.Select("mincho", 128, 20, false, false));
  EXPECT_EQ(font.GetUnderlineThickness(), 0);
  CGlyphBitmap glyph;
  // rft0 has no entry for the full-width space 0x8140: it is an empty cell of the size.
  ASSERT_FALSE(font.GetGlyph(0x8140, glyph));
  EXPECT_EQ(glyph.advance, 20);
  EXPECT_FALSE(font.GetGlyph('A', glyph));
  EXPECT_TRUE(font.GetGlyph(0x82A0, glyph));
}

TEST_F(RenderedFont, DamagedFilesFailWithoutReadingOutside) {
  const std::string good =
      MakeRft("rft1", 94 + 63 + 7869 + 2661 + 2493, {{'A' - 33, EncodeImage(*GlyphImage(10, 20))}});
  CRenderedFont font(Opener());
  // Cut inside the index: the entry of "A" is gone.
  files["cut_20.rft"] = good.substr(0, 4 + 8 * 20);
  EXPECT_TRUE(font.Select("cut", 128, 20, false, false));
  // Not a pre-rendered font at all.
  files["junk_20.rft"] = "rftX" + good.substr(4);
  EXPECT_TRUE(font.Select("junk", 128, 20, false, false));
  // An entry pointing past the end, and one whose bytes are not an image.
  std::string hostile = good;
  hostile[4 + 8 * ('B' - 33)] = '\x10';
  hostile[4 + 8 * ('B' - 33) + 3] = '\x7F';
  hostile[4 + 8 * ('B' - 33) + 4] = '\x10';
  std::string notImage =
      MakeRft("rft1", 94 + 63 + 7869 + 2661 + 2493,
              {{'A' - 33, EncodeImage(*GlyphImage(10, 20))}, {'C' - 33, "PNG?"}});
  files["hostile_20.rft"] = hostile;
  files["noimage_20.rft"] = notImage;
  ASSERT_FALSE(font.Select("hostile", 128, 20, false, false));
  CGlyphBitmap glyph;
  EXPECT_TRUE(font.GetGlyph('B', glyph));
  EXPECT_FALSE(font.GetGlyph('A', glyph));
  ASSERT_FALSE(font.Select("noimage", 128, 20, false, false));
  EXPECT_TRUE(font.GetGlyph('C', glyph));
  // The file reads as the glyph's bytes only.
  CRenderedFontFile file(Opener());
  ASSERT_FALSE(file.OpenGlyph("noimage_20", 'C'));  // found with ".rft" appended
  EXPECT_EQ(file.GetSize(), 4);
  char bytes[8] = {};
  EXPECT_EQ(file.Read(bytes, sizeof(bytes)), 4u);
  EXPECT_EQ(std::string(bytes, 4), "PNG?");
  EXPECT_NE(file.Seek(5, 0), 0);
}

}  // namespace
}  // namespace sorbeth::test
