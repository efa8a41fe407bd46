// The font back ends on real faces: a font file inside an archive, bad font files, installed
// fonts found through fontconfig, and the fallback face for characters the chosen face lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "engine/EngineHarness.h"
#include "file/MemoryFile.h"
#include "file/PackWriter.h"
#include "platform/fontconfig/FontFinder.h"
#include "support/ImageSupport.h"
#include "support/TestSupport.h"
#include "text/CharCode.h"
#include "text/FontRenderer.h"
#include "text/FreeTypeFont.h"
#include "text/GlyphCache.h"
#include "text/RenderedFont.h"
#include "text/SystemFont.h"
#include "text/TextProperty.h"

namespace sorbeth::test {
namespace {


#define REQUIRE_GOTHIC()                                                                  \
  do {                                                                                    \
    if (!std::filesystem::exists(kGothic)) GTEST_SKIP() << "IPA Gothic is not installed"; \
  } while (0)

int InkSum(const CGlyphBitmap& glyph) {
  int sum = 0;
  for (int y = 0; y < glyph.rows; ++y)
    for (int x = 0; x < glyph.width; ++x) sum += glyph.bits[y * glyph.pitch + x];
  return sum;
}

std::vector<uint8_t> Bitmap(const CGlyphBitmap& glyph) {
  std::vector<uint8_t> bits;
  for (int y = 0; y < glyph.rows; ++y)
    bits.insert(bits.end(), glyph.bits + y * glyph.pitch,
                glyph.bits + y * glyph.pitch + glyph.width);
  return bits;
}

TEST(FreeTypeFont, FontFileInsideAnArchiveDrawsInEveryEncoding) {
  REQUIRE_GOTHIC();
  CGameFolderFixture game({}, "");
  CPackWriter pack;
  pack.AddFile("fonts\\gothic.ttf", kGothic, std::filesystem::file_size(kGothic));
  std::string error;
  ASSERT_FALSE(pack.WriteFile((game.GameDir() / "root.pfs").string(), error)) << error;

  CFreeTypeFont font;
  font.SetEncoding(kUtf8);
  ASSERT_FALSE(font.Select("fonts/gothic.ttf", 128, 24, false, false));
  EXPECT_EQ(font.GetSize(), 24);
  EXPECT_GT(font.GetUnderlineThickness(), 0);
  EXPECT_GT(font.GetUnderlineRow(), font.GetStrikeoutRow());
  // The face puts its underline below the cell at some sizes: it still lies inside.
  for (int size : {12, 16, 20, 24, 32, 48}) {
    ASSERT_FALSE(font.Select("fonts/gothic.ttf", 128, size, false, false));
    EXPECT_LE(font.GetUnderlineRow() + font.GetUnderlineThickness(), size) << size;
  }
  ASSERT_FALSE(font.Select("fonts/gothic.ttf", 128, 24, false, false));
  CGlyphBitmap glyph;
  ASSERT_FALSE(font.GetGlyph(0x3042, glyph));  // あ
  EXPECT_EQ(glyph.advance, 24);
  EXPECT_EQ(glyph.cellHeight, 24);
  EXPECT_LE(glyph.left + glyph.width, glyph.advance);
  const std::vector<uint8_t> utf8 = Bitmap(glyph);

  // The same character as a Shift_JIS code, and a one-byte katakana (U+FF71).
  font.SetEncoding(kShiftJis);
  ASSERT_FALSE(font.GetGlyph(0x82A0, glyph));
  EXPECT_EQ(Bitmap(glyph), utf8);
  ASSERT_FALSE(font.GetGlyph(0xB1, glyph));
  EXPECT_EQ(glyph.advance, 12);
  // A code that stands for no character is a missing glyph.
  EXPECT_TRUE(font.GetGlyph(0x8190 + 0x7F - 0x90, glyph));
}

TEST(FreeTypeFont, BadFontFileFailsAndThePreviousFaceStays) {
  REQUIRE_GOTHIC();
  const std::string gothic = ReadFileBytes(kGothic);
  const std::map<std::string, std::string> files = {{"good.ttf", gothic},
                                                    {"truncated.ttf", gothic.substr(0, 4096)},
                                                    {"junk.ttf", std::string(5000, '\x5A')},
                                                    {"empty.ttf", ""}};
  CFreeTypeFont font([&](const std::string& name, std::string& bytes) {
    auto it = files.find(name);
    if (it == files.end()) return true;
    bytes = it->second;
    return false;
  });
  font.SetEncoding(kUtf8);
  ASSERT_FALSE(font.Select("good.ttf", 128, 20, false, false));
  for (const char* bad : {"missing.ttf", "junk.ttf", "empty.ttf"}) {
    EXPECT_TRUE(font.Select(bad, 128, 30, false, false)) << bad;
  }
  // A truncated file may open (its tables are read lazily) but draws nothing wrong.
  CGlyphBitmap glyph;
  if (!font.Select("truncated.ttf", 128, 30, false, false)) {
    font.GetGlyph(0x3042, glyph);
    ASSERT_FALSE(font.Select("good.ttf", 128, 20, false, false));
  }
  EXPECT_EQ(font.GetSize(), 20);
  ASSERT_FALSE(font.GetGlyph(0x3042, glyph));
  EXPECT_EQ(glyph.cellHeight, 20);
}

TEST(SystemFont, FamiliesTheSystemLacksBecomeTheJapaneseGothicOrMincho) {
  REQUIRE_GOTHIC();
  auto finder = std::make_shared<CFontconfigFinder>();
  CSystemFont font(finder);
  font.SetEncoding(kShiftJis);
  // The default face "ＭＳ ゴシック" in CP932.
  ASSERT_FALSE(font.Select(DefaultTextFace(), 128, 24, false, false));
  EXPECT_EQ(font.GetInstalledFace().family, "IPAGothic");
  CGlyphBitmap glyph;
  ASSERT_FALSE(font.GetGlyph(0x82A0, glyph));
  const int regular = InkSum(glyph);
  // Half-width and full-width spaces are empty cells of the face's widths.
  ASSERT_FALSE(font.GetGlyph(' ', glyph));
  EXPECT_EQ(glyph.width, 0);
  EXPECT_EQ(glyph.advance, 12);
  ASSERT_FALSE(font.GetGlyph(0x8140, glyph));
  EXPECT_EQ(glyph.advance, 24);

  // Bold is synthesised for a family without a bold member.
  ASSERT_FALSE(font.Select(DefaultTextFace(), 128, 24, true, false));
  ASSERT_FALSE(font.GetGlyph(0x82A0, glyph));
  EXPECT_GT(InkSum(glyph), regular);

  // "ＭＳ 明朝" asks for a mincho face; an installed family is taken as it is.
  ASSERT_FALSE(font.Select("\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", 128, 24, false, false));
  EXPECT_EQ(font.GetInstalledFace().family, "IPAMincho");
  font.SetEncoding(kUtf8);
  ASSERT_FALSE(font.Select("IPAPGothic", 128, 24, false, false));
  EXPECT_EQ(font.GetInstalledFace().family, "IPAPGothic");
  // EUC-JP text is left to the fallback faces.
  font.SetEncoding(kEucJp);
  EXPECT_TRUE(font.GetGlyph(0xA4A2, glyph));

  CInstalledFace face;
  EXPECT_TRUE(finder->FindFamily("No Such Family 4711", false, false, face));
  EXPECT_FALSE(finder->FindForCharacter(0x3042, face));
}

// Finds the Japanese gothic face only.
class CGothicFinder : public IFontFinder {
 public:
  bool FindFamily(const std::string&, bool, bool, CInstalledFace&) override { return true; }
  bool FindJapanese(bool, bool, bool, CInstalledFace& out) override {
    out.path = kGothic;
    out.family = "IPAGothic";
    return false;
  }
  bool FindForCharacter(char32_t, CInstalledFace&) override { return true; }
};

TEST(FallbackFaces, CharacterTheChosenFaceLacksComesFromTheJapaneseFace) {
  REQUIRE_GOTHIC();
  CGlyphCache::Instance().Clear();
  // A pre-rendered face that has only "A".
  const uint32_t entries = 94 + 63 + 7869 + 2661 + 2493;
  const auto a = MakeImage(12, 24, ISurface::PIXEL_A8, [](int, int) { return 200u; });
  std::string index(entries * 8, '\0');
  const std::string png = EncodeImage(*a);
  const uint32_t offset = 4 + entries * 8, length = static_cast<uint32_t>(png.size());
  for (int i = 0; i < 4; ++i) {
    index[('A' - 33) * 8 + i] = static_cast<char>(offset >> (8 * i));
    index[('A' - 33) * 8 + 4 + i] = static_cast<char>(length >> (8 * i));
  }
  const std::string rft = "rft1" + index + png;
  auto rendered =
      std::make_shared<CRenderedFont>([&](const std::string& name) -> std::unique_ptr<CFile> {
        if (name != "only_a_24.rft") return nullptr;
        return CMemoryFile::OpenBytes(name, rft)->Clone(true);
      });
  auto fallback = std::make_shared<CFallbackFaces>(std::make_shared<CGothicFinder>());
  CFontRenderer font({rendered}, std::make_shared<CSurfaceFactory>(), fallback);
  font.SetEncoding(kShiftJis);
  ASSERT_FALSE(font.SelectFont("only_a", 128, 24, false, false, false, false));

  EXPECT_EQ(font.RenderGlyph('A', 0xFFFFFF, 0, 0).rect.GetWidth(), 12);
  const CClippedSurface hiragana = font.RenderGlyph(0x82A0, 0xFFFFFF, 0, 0);
  ASSERT_FALSE(hiragana.IsEmpty());
  // The cell is the gothic face's own glyph, coverage as alpha.
  auto face = CFreeTypeFace::FromPath(kGothic);
  ASSERT_TRUE(face);
  ASSERT_FALSE(face->SetCellSize(24));
  CGlyphBitmap expected;
  ASSERT_FALSE(face->Render(0x3042, false, false, expected));
  ASSERT_EQ(hiragana.rect.GetWidth(), expected.advance);
  ASSERT_EQ(hiragana.rect.GetHeight(), expected.cellHeight);
  for (int y = 0; y < expected.rows; ++y) {
    const uint8_t* row = hiragana.page->GetLine(hiragana.rect.GetY() + expected.top + y);
    for (int x = 0; x < expected.width; ++x) {
      const uint8_t* p = row + (hiragana.rect.GetX() + expected.left + x) * 4;
      ASSERT_EQ(p[3], expected.bits[y * expected.pitch + x]) << x << "," << y;
    }
  }
  // A character no installed face has still takes no space.
  ASSERT_FALSE(face->HasGlyph(0x0E01));  // Thai: not in the Japanese face
  font.SetEncoding(kUtf8);
  EXPECT_TRUE(font.RenderGlyph(0x0E01, 0xFFFFFF, 0, 0).IsEmpty());
}

}  // namespace
}  // namespace sorbeth::test
