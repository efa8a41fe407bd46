// Character codes by encoding, and the `prohibit` tag through the engine.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "engine/EngineHarness.h"
#include "tags/text/TextModule.h"
#include "text/CharCode.h"

namespace sorbeth::test {
namespace {

TEST(CharCode, CodesFollowTheGameEncoding) {
  const struct {
    TextEncoding encoding;
    const char* character;
    int code;
    char32_t unicode;
  } cases[] = {
      {kShiftJis, "A", 'A', 'A'},
      {kShiftJis, "\x82\xa0", 0x82A0, 0x3042},  // あ
      {kShiftJis, "\x81\x5c", 0x815C, 0x2015},  // ― (CP932), trail byte 0x5C
      {kShiftJis, "\xb1", 0xB1, 0xFF71},        // one-byte katakana
      {kShiftJis, "\x82", 0, 0},                // a lead byte cut off
      {kEucJp, "\xa4\xa2", 0xA4A2, 0x3042},
      {kUtf8, "\xe3\x81\x82", 0x3042, 0x3042},
      {kUtf8, "\xf0\x9f\x98\x80", 0xD83D, 0},  // beyond the first plane: the high surrogate
      {kUtf8, "\xe3\x81", 0, 0},               // cut off
      {kUtf8, "\xc0\xaf", 0, 0},               // overlong
  };
  for (const auto& c : cases) {
    const int code = GetCharCode(c.character, c.encoding);
    EXPECT_EQ(code, c.code) << c.character;
    EXPECT_EQ(CharCodeToUnicode(static_cast<uint16_t>(code), c.encoding), c.unicode) << c.character;
  }
}

TEST(TextModule, ProhibitSetsTheCurrentLayersLineBreakingCharacters) {
  CEngineHarness h(
      Files{{"main.iet", "[prohibit head=\"あ!、\" foot=\"「\"][prohibit foot=\"(\"][stop]"}});
  auto module = std::make_unique<CTextModule>();
  CTextModule& text = *module;
  h.engine->AddModule(std::move(module));
  CBoxText box;
  text.SetCurrentRenderer(box.text);
  // The page record receives each tag; here it notes the sets the tag left.
  std::vector<std::pair<KinsokuSet, KinsokuSet>> recorded;
  text.SetProhibitRecorder([&](const CScriptBlock&) {
    recorded.emplace_back(box.text->GetNoLineStart(), box.text->GetNoLineEnd());
  });
  ASSERT_FALSE(h.Boot());
  h.Frames(2);
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].first, (KinsokuSet{"!", "\u3001", "\u3042"}));
  EXPECT_EQ(recorded[0].second, KinsokuSet{"\u300C"});
  // An absent list is the default again.
  EXPECT_EQ(recorded[1].first, DefaultNoLineStart(kUtf8));
  EXPECT_EQ(recorded[1].second, KinsokuSet{"("});

  // Without a message layer the tag says so and the scenario goes on.
  text.SetCurrentRenderer(nullptr);
  EXPECT_FALSE(
      h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 9, "prohibit", {{"head", "x"}}), false));
  EXPECT_TRUE(h.Logged("[prohibit]"));
}

}  // namespace
}  // namespace sorbeth::test
