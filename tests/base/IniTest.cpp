/*
 * Tests CIni, which parses INI text into a map from section name to key-value section, always
 * including an unnamed section for entries before the first header. It then serves string, integer
 * and boolean reads with defaults. The parameterized cases fix the syntax rules, including
 * Shift_JIS lead and trail bytes, which parsing without a mode pairs. Separate tests cover buffer
 * ends, UTF-8 mode, reparsing, typed reads and Atoi.
 */
#include "base/Ini.h"
#include "base/Numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace sorbeth {
namespace {

using Sections = std::map<std::string, CIni::Section>;

// The name labels the generated test and the failure output.
struct ParseCase {
  const char* name;
  std::string text;
  Sections expected;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class IniParse : public testing::TestWithParam<ParseCase> {};

TEST_P(IniParse, BuildsTheSections) {
  CIni ini;
  ini.Parse(GetParam().text);
  EXPECT_EQ(ini.Sections(), GetParam().expected);
}

// A key runs until an equals sign even across line feeds, so a line without one joins the next
// key, and a leading '=' opens a key instead of ending one. A backslash escapes the next byte in
// headers and keys but stays literal in values.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniParse,
    testing::Values(
        ParseCase{"Empty", "", {{"", {}}}},
        ParseCase{"Basic",
                  "[WINDOWS]\r\nWIDTH=1024\r\nBOOT=start.iet\r\n",
                  {{"", {}}, {"WINDOWS", {{"WIDTH", "1024"}, {"BOOT", "start.iet"}}}}},
        ParseCase{"EntriesBeforeTheFirstHeader",
                  "A=1\n[S]\nB=2\n",
                  {{"", {{"A", "1"}}}, {"S", {{"B", "2"}}}}},
        ParseCase{
            "Comments", "; top\n  ;x=1\n[S]\n\t; A=2\nB=3\n", {{"", {}}, {"S", {{"B", "3"}}}}},
        ParseCase{"SemicolonAndEqualsInAValue", "A=b ; c=d\n", {{"", {{"A", "b ; c=d"}}}}},
        ParseCase{
            "KeysAndValuesAreTrimmed", "  KEY \t=  a value \t\r\n", {{"", {{"KEY", "a value"}}}}},
        ParseCase{"CarriageReturnsInsideAValueAreDropped", "A=x\ry\r\n", {{"", {{"A", "xy"}}}}},
        ParseCase{"KeyWithoutEqualsContinuesOnTheNextLine",
                  "WORD\nWIDTH=1024\n",
                  {{"", {{"WORD\nWIDTH", "1024"}}}}},
        ParseCase{"EqualsAtLineStartStartsAKey", "=x\nA=1\n", {{"", {{"=x\nA", "1"}}}}},
        ParseCase{"RepeatedKeyReplaces", "A=1\nA=2\n", {{"", {{"A", "2"}}}}},
        ParseCase{"RepeatedSectionReplacesTheWholeSection",
                  "[S]\nA=1\nB=2\n[S]\nA=3\n",
                  {{"", {}}, {"S", {{"A", "3"}}}}},
        ParseCase{"SectionNamesAreNotTrimmed", "[ S ]\nA=1\n", {{"", {}}, {" S ", {{"A", "1"}}}}},
        ParseCase{"SectionNameKeepsLineFeedsAndDropsCarriageReturns",
                  "[a\r\nb]\nA=1\n",
                  {{"", {}}, {"a\nb", {{"A", "1"}}}}},
        ParseCase{"EmptyValue", "A=\n", {{"", {{"A", ""}}}}},
        ParseCase{
            "Escapes", "[a\\]b]\nk\\=e\\\\y=v\\x\n", {{"", {}}, {"a]b", {{"k=e\\y", "v\\x"}}}}},
        ParseCase{"LastLineWithoutLineFeed", "[S]\nA=1", {{"", {}}, {"S", {{"A", "1"}}}}},
        ParseCase{"KeyAtTheEndIsStoredEmpty", "[S]\nA", {{"", {}}, {"S", {{"A", ""}}}}},
        ParseCase{"EscapeAtTheEndTakesNothing", "[S]\nA\\", {{"", {}}, {"S", {{"A", ""}}}}},
        ParseCase{"UnclosedSectionAtTheEnd", "A=1\n[S", {{"", {{"A", "1"}}}, {"S", {}}}},
        // Shift_JIS: the trail byte never acts as syntax. 0x83 0x5D has "]" as trail byte,
        // 0x95 0x5C "\", 0x81 0x3D "=" (taken whole even where it is not a valid character).
        ParseCase{"TrailBytesInSectionKeyAndValue",
                  "[\x83\x5D]\n\x95\x5C\x81\x3D=\x81\x3D\x95\x5C\n",
                  {{"", {}}, {"\x83\x5D", {{"\x95\x5C\x81\x3D", "\x81\x3D\x95\x5C"}}}}},
        ParseCase{"TrailByteBlankIsNotTrimmed",
                  "A=x\x81\x20 \t\nB=\x81\x09\n",
                  {{"", {{"A", "x\x81\x20"}, {"B", "\x81\x09"}}}}},
        ParseCase{"LeadByteInACommentTakesTheLineFeed", ";\x81\nA=1\nB=2\n", {{"", {{"B", "2"}}}}},
        ParseCase{"LeadByteStartsAKey", "\x82\xa0=1\n", {{"", {{"\x82\xa0", "1"}}}}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// The text ends in a lead byte: it is kept alone and nothing past the buffer is read (the buffer
// is allocated to its exact size so that the address sanitizer sees any read past it).
TEST(Ini, LeadByteAtTheEndOfTheBufferIsTakenAlone) {
  struct Case {
    std::string text;
    Sections expected;
  };
  // A lead byte last in a value, a key, the whole text or an unclosed header is kept as one byte;
  // in a comment it is dropped with the comment.
  const Case cases[] = {
      {"A=\x81", {{"", {{"A", "\x81"}}}}},
      {"A\xE0", {{"", {{"A\xE0", ""}}}}},
      {"\xFC", {{"", {{"\xFC", ""}}}}},
      {"[\x9F", {{"", {}}, {"\x9F", {}}}},
      {";\x81", {{"", {}}}},
  };
  for (const Case& c : cases) {
    // An exact-size heap array with no terminator lets the address sanitizer catch any read past
    // the end.
    auto buffer = std::make_unique<char[]>(c.text.size());
    std::copy(c.text.begin(), c.text.end(), buffer.get());
    CIni ini;
    ini.Parse(std::string_view(buffer.get(), c.text.size()));
    EXPECT_EQ(ini.Sections(), c.expected) << testing::PrintToString(c.text);
  }
}

TEST(Ini, OnlyShiftJisModePairsLeadBytes) {
  CIni ini;
  // In UTF-8 mode 0x81 is a plain byte, so the equals sign splits key and value.
  ini.Parse("A\x81=1\n", kUtf8);
  EXPECT_EQ(ini.ReadString("", "A\x81", "none"), "1");
  // In Shift_JIS mode 0x81 swallows the equals sign, so the whole line becomes one key with an
  // empty value; the empty result, not "none", shows the key exists.
  ini.Parse("A\x81=1\n", kShiftJis);
  EXPECT_EQ(ini.ReadString("", "A\x81=1", "none"), "");
}

TEST(Ini, ParseReplacesAllContent) {
  CIni ini;
  // A second parse discards the sections of the first.
  ini.Parse("[S]\nA=1\n");
  ini.Parse("[T]\nB=2\n");
  EXPECT_EQ(ini.ReadString("S", "A", "gone"), "gone");
  EXPECT_EQ(ini.ReadString("T", "B", ""), "2");
}

TEST(Ini, TypedReadsFallBackToTheDefault) {
  CIni ini;
  ini.Parse("[S]\nEMPTY=\nTEXT=abc\nZERO=0\nTWO=2\n");
  EXPECT_EQ(ini.ReadString("S", "EMPTY", "def"), "");
  EXPECT_EQ(ini.ReadString("S", "MISSING", "def"), "def");
  EXPECT_EQ(ini.ReadString("T", "TEXT", "def"), "def");

  // The default applies only when the section, the key or its value is missing or empty; text that
  // is not a number reads as 0.
  EXPECT_EQ(ini.ReadInt("S", "EMPTY", 7), 7);
  EXPECT_EQ(ini.ReadInt("S", "MISSING", 7), 7);
  EXPECT_EQ(ini.ReadInt("T", "TWO", 7), 7);
  EXPECT_EQ(ini.ReadInt("S", "TEXT", 7), 0);
  EXPECT_EQ(ini.ReadInt("S", "TWO", 7), 2);

  // Any non-zero number is true, so 0 and text are false, while an empty value gives the default.
  EXPECT_TRUE(ini.ReadBool("S", "EMPTY", true));
  EXPECT_FALSE(ini.ReadBool("S", "MISSING", false));
  EXPECT_FALSE(ini.ReadBool("S", "ZERO", true));
  EXPECT_FALSE(ini.ReadBool("S", "TEXT", true));
  EXPECT_TRUE(ini.ReadBool("S", "TWO", false));
}

TEST(Ini, AtoiFollowsTheCRules) {
  // Leading whitespace and one sign are accepted and parsing stops at the first non-digit. So a
  // space after the sign gives 0, "0x10" stops at the x, and out-of-range values saturate at
  // INT_MIN or INT_MAX.
  const std::pair<std::string, int> cases[] = {
      {"12", 12},
      {"1280 ; wide", 1280},
      {" \t\n-3x", -3},
      {"+5", 5},
      {"- 5", 0},
      {"abc", 0},
      {"", 0},
      {"0x10", 0},
      {"007", 7},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Atoi(text), expected) << text;
}

}  // namespace
}  // namespace sorbeth
