// Multi-byte characters of the three text encodings are taken whole, so their trail bytes never
// act as syntax; texts cut anywhere (inside a tag, a quote, a comment, after a backslash, inside a
// character) end cleanly at their last byte.
#include <gtest/gtest.h>

#include "ParserTestSupport.h"

namespace sorbeth::test {
namespace {


// Shift_JIS characters whose trail byte is a syntax byte: 表 (5C "\"), ー (5B "["), ‐ (5D "]"),
// the ideographic space (40 "@"), and あ.
const std::string kHyo = "\x95\x5c";
const std::string kChoon = "\x81\x5b";
const std::string kCloseTrail = "\x81\x5d";
const std::string kSpace = "\x81\x40";
const std::string kA = "\x82\xa0";

TEST(ParserShiftJis, TrailBytesNeverActAsSyntax) {
  const std::string all = kA + kHyo + kChoon + kCloseTrail + kSpace;
  struct Case {
    std::string text;
    std::vector<CScriptBlock> expected;
  } cases[] = {
      {all + "\r\n", {TextAt(2, all)}},
      {kHyo + "[r]", {TextAt(1, kHyo), TagAt(1, "r")}},
      {"[t a=\"" + kHyo + "\" b=" + kHyo + kChoon + "]",
       {TagAt(1, "t", {{"a", kHyo}, {"b", kHyo + kChoon}})}},
      {"[" + kHyo + kCloseTrail + " " + kChoon + "=" + kSpace + "]",
       {TagAt(1, kHyo + kCloseTrail, {{kChoon, kSpace}})}},
      {"*" + kHyo + kChoon + "\n", {LabelAt(2, kHyo + kChoon)}},
      {"[lua]" + kChoon + "/lua]" + kA + "[/lua]",
       {TagAt(1, "lua", {{"script", kChoon + "/lua]" + kA}})}},
      {"; " + kHyo + "\n/* " + kHyo + "*/" + kA, {TextAt(2, kA)}},
      {kA + "\\" + kHyo + "\\\\", {TextAt(1, kA + kHyo + "\\")}},
  };
  for (const auto& c : cases) {
    auto records = ParseExact(c.text, kShiftJis);
    EXPECT_EQ(Describe(records), Describe(c.expected)) << c.text;
  }
}

TEST(ParserShiftJis, LineTagValuesKeepTrailBytes) {
  auto records = ParseExact("face " + kHyo + "," + kChoon + kCloseTrail + "\n", kShiftJis,
                            MakeTagConfig({{"face", {{"0", "name"}, {"1", "pos"}}}}));
  EXPECT_EQ(Describe(records),
            Describe({TagAt(2, "face", {{"name", kHyo}, {"pos", kChoon + kCloseTrail}})}));
}

TEST(ParserShiftJis, LastCharacterChoosesTheLineEndCommands) {
  // The last character of "ーー" is the whole "ー", not its trail byte "[".
  const std::string text = "[&scpsupport mode=add char=\"" + kChoon +
                           "\" command=\"[c]\"][&scpsupport mode=add char=\"[\" "
                           "command=\"[bracket]\"][&scpsupport mode=add command=\"[d]\"]\n" +
                           kA + kChoon + "\n" + kA + "\\[\n";
  auto records = ParseExact(text, kShiftJis);
  EXPECT_EQ(Describe(records), Describe({TextAt(3, kA + kChoon), TagAt(3, "c"), TextAt(4, kA + "["),
                                         TagAt(4, "bracket")}));
}

// The same bytes read in each encoding.
struct EncodingCase {
  std::string text;
  std::vector<CScriptBlock> shiftJis, eucJp, utf8;
};

TEST(ParserEncodings, LeadBytesFollowTheEncoding) {
  const EncodingCase cases[] = {
      {"[x]\xa1[r]",
       {TagAt(1, "x"), TextAt(1, "\xa1"), TagAt(1, "r")},
       {TagAt(1, "x"), TextAt(1, "\xa1[r]")},
       {TagAt(1, "x"), TextAt(1, "\xa1"), TagAt(1, "r")}},
      {"[x]\xe3\x81[r]",
       {TagAt(1, "x"), TextAt(1, "\xe3\x81"), TagAt(1, "r")},
       {TagAt(1, "x"), TextAt(1, "\xe3\x81"), TagAt(1, "r")},
       {TagAt(1, "x"), TextAt(1, "\xe3\x81[r]")}},
      {"[x]\x8e[r]",
       {TagAt(1, "x"), TextAt(1, "\x8e[r]")},
       {TagAt(1, "x"), TextAt(1, "\x8e[r]")},
       {TagAt(1, "x"), TextAt(1, "\x8e"), TagAt(1, "r")}},
      {"[x]\x81\\[r]",
       {TagAt(1, "x"), TextAt(1, "\x81\\"), TagAt(1, "r")},
       {TagAt(1, "x"), TextAt(1, "\x81[r]")},
       {TagAt(1, "x"), TextAt(1, "\x81[r]")}},
      {"[x]\xf0@@@@",
       {TagAt(1, "x"), TextAt(1, "\xf0@"), TagAt(1, "@"), TagAt(1, "@"), TagAt(1, "@")},
       {TagAt(1, "x"), TextAt(1, "\xf0@"), TagAt(1, "@"), TagAt(1, "@"), TagAt(1, "@")},
       {TagAt(1, "x"), TextAt(1, "\xf0@@@"), TagAt(1, "@")}},
      // A lead byte at the start of a line starts text, never a line tag.
      {"\xa4\xa2 x\n",
       {ErrorAt(2,
                "[ERROR] スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからない"
                "ため、無視されます。")},
       {TextAt(2, "\xa4\xa2 x")},
       {TextAt(2, "\xa4\xa2 x")}},
  };
  for (const auto& c : cases) {
    auto sjis = ParseExact(c.text, kShiftJis);
    auto euc = ParseExact(c.text, kEucJp);
    auto utf8 = ParseExact(c.text, kUtf8);
    // Error texts differ by encoding; compare them in UTF-8.
    for (auto& r : sjis)
      if (r.kind == CScriptBlock::Error) r.name = GameTextToUtf8(r.name, kShiftJis);
    EXPECT_EQ(Describe(sjis), Describe(c.shiftJis)) << c.text;
    EXPECT_EQ(Describe(euc), Describe(c.eucJp)) << c.text;
    EXPECT_EQ(Describe(utf8), Describe(c.utf8)) << c.text;
  }
}

TEST(ParserEncodings, CharacterCutByTheEndStopsThere) {
  EXPECT_EQ(Describe(ParseExact("[x]" + kA.substr(0, 1), kShiftJis)),
            Describe({TagAt(1, "x"), TextAt(1, "\x82")}));
  EXPECT_EQ(Describe(ParseExact("[x]\xf0\x9f", kUtf8)),
            Describe({TagAt(1, "x"), TextAt(1, "\xf0\x9f")}));
  EXPECT_EQ(Describe(ParseExact("[t a=\x82", kShiftJis)),
            Describe({ErrorAt(1, Utf8ToGameText(kIllegal, kShiftJis))}));
  EXPECT_EQ(Describe(ParseExact("*\xe3\x81", kUtf8)), Describe({LabelAt(1, "\xe3\x81")}));
}

// Every prefix of texts that exercise each construct: parsing never reads past the end (the
// sanitizer build checks the reads) and line numbers stay within the lines that exist.
TEST(ParserEncodings, EveryPrefixEndsCleanly) {
  const std::string body = "*label " + kHyo + "\r\n" + kA + kHyo + "\\" + kChoon + "@" + kSpace +
                           "[r]\n" + "[tag a=1 b=\"" + kHyo + "\\\"x\ny\" c d=" + kCloseTrail +
                           " =e]\n" + "face " + kHyo + ", b\\,c\n" + "; " + kHyo + "\n// x\n/* " +
                           kChoon + "\n*/\n" + "[lua]" + kChoon + "/lua]\n[/lu[/lua]\n" +
                           "[&scpsupport mode=add command=\"[l]\"]\n\\x\\" + kA + "\n" +
                           "\xf0\x9f\x98\x80\xe3\x81\x82\xa4\xa2\x8e\xb1\n";
  TagConfig config = MakeTagConfig({{"face", {{"0", "name"}, {"1", "pos"}}}});
  for (TextEncoding encoding : {kShiftJis, kEucJp, kUtf8}) {
    for (size_t n = 0; n <= body.size(); ++n) {
      std::string_view prefix(body.data(), n);
      int lines = 1;
      for (char ch : prefix) lines += ch == '\n';
      for (const CScriptBlock& r : ParseExact(prefix, encoding, config)) {
        ASSERT_GE(r.line, 1) << "encoding " << encoding << ", length " << n;
        ASSERT_LE(r.line, lines) << "encoding " << encoding << ", length " << n;
      }
    }
  }
}

}  // namespace
}  // namespace sorbeth::test
