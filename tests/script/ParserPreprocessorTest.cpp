// Line tags with the tag configuration, required attributes, the preprocessor tags and the exact
// texts of the parser's error records.
#include <gtest/gtest.h>

#include "ParserTestSupport.h"
#include "script/ParserMessages.h"
#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {

// Expected error for a line tag that has values when the parser got no tag configuration. A line
// tag with only a name, such as "bgm", needs no configuration and gives a plain tag instead.
const std::string kNoConfig =
    "[ERROR] "
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されま"
    "す。";
// Expected error when a configuration exists but cannot name every value. FaceConfig names only
// positions 0 and 1, so "face a,b,c" fails. So does "face a,b,", because the empty third value
// still counts. A section missing from the configuration, such as "voice", fails the same way.
const std::string kNoSetting =
    "[ERROR] "
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルに該当のタグの設定が見つからな"
    "いか、不足しているため、無視されます。";
const std::string kScpMode = "[ERROR] &scpsupport modeパラメータが不正です。";
// Expected for a preprocessor name outside &linetag, &autoinsert and &scpsupport, such as &define.
// This holds whether it is written as a bracketed tag or as a line tag.
const std::string kUnknown = "[ERROR] 未知のプリプロセッサが見つかりました。無視されます。";

// Builds the expected message naming the tag and the first required attribute it lacks, both as
// written. For example, "[lytween id=a to=1]" expects Required("lytween", "from").
std::string Required(const std::string& tag, const std::string& attribute) {
  return "[ERROR] タグ " + tag + " の必須パラメータ " + attribute +
         " が見つかりません。このタグは無視されます。";
}

// Maps value positions to attribute names. Under face, position 0 is name and 1 is pos, so "face
// smile,left" gives name=smile and pos=left. Under if, position 0 is estimate, so "if 1" passes
// the required-attribute check.
IniData FaceConfig() {
  return {{"face", {{"0", "name"}, {"1", "pos"}}}, {"if", {{"0", "estimate"}}}};
}

// One table row. withConfig chooses between FaceConfig and no configuration at all, and title both
// names the generated test and labels a failure.
struct Case {
  const char* title;
  std::string text;
  bool withConfig;
  std::vector<CScriptBlock> expected;
};

class ParserPreprocessor : public ::testing::TestWithParam<Case> {};

TEST_P(ParserPreprocessor, GivesTheCommands) {
  const Case& c = GetParam();
  // A null configuration, not an empty one, is what makes value-carrying line tags report
  // kNoConfig.
  auto records = ParseExact(c.text, kUtf8, c.withConfig ? MakeTagConfig(FaceConfig()) : nullptr);
  EXPECT_EQ(Describe(records), Describe(c.expected)) << c.title;
}

const Case kCases[] = {
    // Line tags.
    {"prefixed line tag",
     "[&linetag allow=1 prefix=#]\n#face smile,left\n",
     true,
     {TagAt(3, "face", {{"name", "smile"}, {"pos", "left"}})}},
    {"prefixed line tag without configuration",
     "[&linetag allow=1 prefix=#]\n#face smile,left\n",
     false,
     {ErrorAt(3, kNoConfig)}},
    {"with a prefix other lines are text",
     "[&linetag allow=1 prefix=#]\nface smile\n  #face a",
     true,
     {TextAt(3, "face smile"), TagAt(3, "face", {{"name", "a"}})}},
    {"default: an ASCII line is a line tag", "bgm stop\n", false, {ErrorAt(2, kNoConfig)}},
    {"default: \\ forces a text line", "\\bgm stop\n", false, {TextAt(2, "bgm stop")}},
    {"default: a Japanese line is text", "あbgm stop\n", false, {TextAt(2, "あbgm stop")}},
    {"line tag without values needs no configuration",
     "bgm\nstop",
     false,
     {TagAt(2, "bgm"), TagAt(2, "stop")}},
    {"blanks after the name only", "bgm \t\n", false, {TagAt(2, "bgm")}},
    {"values: leading blanks skipped, trailing kept, escapes",
     "face  a ,\t\\,b;[x]@\n",
     true,
     {TagAt(2, "face", {{"name", "a "}, {"pos", ",b;[x]@"}})}},
    {"a value without a configured name", "face a,b,c\n", true, {ErrorAt(2, kNoSetting)}},
    {"an empty last value still counts", "face a,b,\n", true, {ErrorAt(2, kNoSetting)}},
    {"a section that is missing", "voice a\n", true, {ErrorAt(2, kNoSetting)}},
    {"line tag at the end of the text", "face x", true, {TagAt(1, "face", {{"name", "x"}})}},
    {"line tags are checked like tags",
     "if\nif 1\n",
     true,
     {ErrorAt(2, Required("if", "estimate")), TagAt(3, "if", {{"estimate", "1"}})}},
    {"line tags only at the start of a line",
     "[r]face x\n",
     true,
     {TagAt(1, "r"), TextAt(2, "face x")}},
    {"indented line tag", "  \tface x\n", true, {TagAt(2, "face", {{"name", "x"}})}},
    {"line tags disabled",
     "[&linetag allow=0 prefix=#]\nbgm stop\n#x\n",
     false,
     {TextAt(3, "bgm stop"), TextAt(4, "#x")}},
    {"allow is read as a number",
     "[&linetag allow=\"2x\"]\n[&linetag allow=x]\nbgm\n",
     false,
     {TextAt(4, "bgm")}},
    {"&linetag without allow",
     "[&linetag prefix=#]",
     false,
     {ErrorAt(1, Required("&linetag", "allow"))}},

    // Required attributes.
    {"if without estimate", "[if]", false, {ErrorAt(1, Required("if", "estimate"))}},
    {"the first missing attribute is named",
     "[lytween id=a to=1]",
     false,
     {ErrorAt(1, Required("lytween", "from"))}},
    {"all present",
     "[sefadein id=1 file=a time=3]",
     false,
     {TagAt(1, "sefadein", {{"id", "1"}, {"file", "a"}, {"time", "3"}})}},
    {"slider checks its eight attributes",
     "[slider x=1 y=1 background_path=a controller_path=b var_min=0 var_max=9 var_name=v]",
     false,
     {ErrorAt(1, Required("slider", "id"))}},

    // Automatic insertions.
    {"line head",
     "[&autoinsert target=linehead command=\"[lh]\"]\nあ\n[r]い",
     false,
     {TagAt(2, "lh"), TextAt(3, "あ"), TagAt(3, "r"), TextAt(3, "い")}},
    {"line end",
     "[&autoinsert target=lineend command=\"[le]\"]\nあ\nい[r]\nう@\n",
     false,
     {TextAt(3, "あ"), TagAt(3, "le"), TextAt(3, "い"), TagAt(3, "r"), TextAt(4, "う"),
      TagAt(4, "@"), TagAt(5, "le")}},
    {"blank line",
     "[&autoinsert target=blankline command=\"[bl]\"]\n\n \t\n;c\n\nあ",
     false,
     {TagAt(2, "bl"), TagAt(3, "bl"), TagAt(5, "bl"), TextAt(6, "あ")}},
    {"an insertion inserts nothing further",
     "[&autoinsert target=linehead command=\"い\n\nう\"][&autoinsert target=blankline "
     "command=\"[b]\"]\nあ\n",
     false,
     {TextAt(4, "い"), TextAt(4, "う"), TextAt(5, "あ")}},
    {"insertion without command empties it",
     "[&autoinsert target=linehead command=x][&autoinsert target=linehead]\nあ",
     false,
     {TextAt(2, "あ")}},
    {"unknown target does nothing",
     "[&autoinsert target=head command=\"[x]\"]\nあ",
     false,
     {TextAt(2, "あ")}},
    {"&autoinsert without target",
     "[&autoinsert command=x]",
     false,
     {ErrorAt(1, Required("&autoinsert", "target"))}},

    // Line-end commands.
    {"default and per-character commands",
     "[&scpsupport mode=add command=\"[l]\"][&scpsupport mode=addsp char=。 command=\"[p]\"]"
     "[&scpsupport mode=add char=。 command=\"[q]\"]\nあ\nい。\n",
     false,
     {TextAt(3, "あ"), TagAt(3, "l"), TextAt(4, "い。"), TagAt(4, "p"), TagAt(4, "q")}},
    {"line-end commands come before the line-end insertion",
     "[&scpsupport mode=add command=\"[l]\"][&autoinsert target=lineend command=\"[e]\"]\nあ\n",
     false,
     {TextAt(3, "あ"), TagAt(3, "l"), TagAt(3, "e")}},
    {"init and no attributes clear them",
     "[&scpsupport mode=add command=\"[l]\"]\nあ\n[&scpsupport mode=init]\nい\n"
     "[&scpsupport mode=add command=\"[l]\"][&scpsupport]\nう\n",
     false,
     {TextAt(3, "あ"), TagAt(3, "l"), TextAt(5, "い"), TextAt(7, "う")}},
    {"only text lines get them",
     "[&scpsupport mode=add command=\"[l]\"]\n[r]\nあ[r]\nい",
     false,
     {TagAt(2, "r"), TextAt(3, "あ"), TagAt(3, "r"), TextAt(4, "い")}},
    {"bad or missing mode",
     "[&scpsupport mode=x][&scpsupport command=\"[l]\"]\nあ\n",
     false,
     {ErrorAt(1, kScpMode), ErrorAt(1, kScpMode), TextAt(3, "あ")}},
    {"unknown preprocessor", "[&define a=1]", false, {ErrorAt(1, kUnknown)}},
    {"preprocessor as a line tag", "&define\n", false, {ErrorAt(2, kUnknown)}},
};

// CaseName turns each title into the parameter name, so titles must stay distinct; gtest rejects
// duplicate names.
INSTANTIATE_TEST_SUITE_P(Cases, ParserPreprocessor, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return CaseName(info.param.title); });

// Settings belong to one parser: a new parser starts with the defaults.
TEST(ParserPreprocessorState, EveryParserStartsWithTheDefaults) {
  // The first parser changes all three kinds of setting, to show that none of them leak into a
  // parser built afterwards.
  CSorbethParser first(kUtf8);
  first.Parse(
      "[&linetag allow=0][&autoinsert target=linehead command=\"[x]\"]"
      "[&scpsupport mode=add command=\"[l]\"]");
  EXPECT_FALSE(first.LineTagEnabled());
  // The line-head command is kept as its unparsed text.
  EXPECT_EQ(first.LineHeadText(), "[x]");

  // A new parser has line tags enabled, prefix 0 (so no prefix is required) and an empty line-head
  // text.
  CSorbethParser second(kUtf8);
  EXPECT_TRUE(second.LineTagEnabled());
  EXPECT_EQ(second.LineTagPrefix(), 0);
  EXPECT_EQ(second.LineHeadText(), "");
  // "\\あ" is forced to be text. Then "bgm" is read as a default line tag, and since it has no
  // values it needs no configuration. Each record carries the number of the line after its line
  // feed.
  second.Parse("\\あ\nbgm\n");
  EXPECT_EQ(Describe(second.Records()), Describe({TextAt(2, "あ"), TagAt(3, "bgm")}));
}

// Error records are logged as game text, so they are kept in the scenario's encoding, with the
// tag and attribute names as written.
TEST(ParserMessages, ErrorRecordsAreInTheScenarioEncoding) {
  // Four errors come from one Shift_JIS text: a missing estimate, a line tag without
  // configuration, an empty unquoted value, and lytween missing from.
  auto records = ParseExact("[if]\nbgm x\n[t a=][lytween id=1]", kShiftJis);
  ASSERT_EQ(records.size(), 4u);
  // The comparison is on Shift_JIS bytes, so the message must already be converted, not left in
  // UTF-8.
  EXPECT_EQ(records[0].name, Utf8ToGameText(Required("if", "estimate"), kShiftJis));
  EXPECT_EQ(records[1].name, Utf8ToGameText(kNoConfig, kShiftJis));
  EXPECT_EQ(records[2].name, Utf8ToGameText("不正なタグです。", kShiftJis));
  // Converting back to UTF-8 must give the original text, so the conversion loses nothing for
  // these messages.
  EXPECT_EQ(GameTextToUtf8(records[2].name, kShiftJis), "不正なタグです。");
  EXPECT_EQ(GameTextToUtf8(records[3].name, kShiftJis), Required("lytween", "from"));
  // ParserText produces a message in the requested encoding; the round trip through EUC-JP checks
  // a second encoding.
  EXPECT_EQ(GameTextToUtf8(ParserText(ParserMessage::UnknownPreprocessor, kEucJp), kEucJp),
            kUnknown);
}

}  // namespace
}  // namespace sorbeth::test
