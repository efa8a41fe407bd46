// The scenario syntax: text, tags, attributes, labels, comments, escapes, block tags and line
// numbers, as a table of scenario texts and the commands they give.
#include <gtest/gtest.h>

#include "ParserTestSupport.h"
#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {


// A row: the title names the test, text is the UTF-8 scenario, and expected lists every record in
// order, including errors.
struct SyntaxCase {
  const char* title;
  std::string text;
  std::vector<CScriptBlock> expected;
};

class ParserSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(ParserSyntax, GivesTheCommands) {
  const SyntaxCase& c = GetParam();
  // Only UTF-8 is used here. ParseExact copies the text into an exactly sized buffer, so the
  // sanitizer catches any read past the end, which the "open at the end" rows rely on.
  auto records = ParseExact(c.text, kUtf8);
  // Describe gives a readable line-by-line difference when a case fails.
  EXPECT_EQ(Describe(records), Describe(c.expected)) << c.title;
  // Comparing the vectors as well catches differences the description could blur, such as two
  // kinds outside 0 to 3, which both print as "?".
  EXPECT_EQ(records, c.expected) << c.title;
}

const SyntaxCase kSyntaxCases[] = {
    // Tags and attributes.
    {"value and flag", "[tag a=1 c]", {TagAt(1, "tag", {{"a", "1"}, {"c", ""}})}},
    {"quoted value keeps its space and the tag goes on",
     "[tag a=\"x y\" b=2]",
     {TagAt(1, "tag", {{"a", "x y"}, {"b", "2"}})}},
    {"white space around =", "[tag a = 1]", {TagAt(1, "tag", {{"a", "1"}})}},
    {"empty unquoted value drops the tag", "[tag a=]あ", {ErrorAt(1, kIllegal), TextAt(1, "あ")}},
    {"empty value at the end", "[tag a=", {ErrorAt(1, kIllegal)}},
    {"flag before another attribute",
     "[tag flag other=1]",
     {TagAt(1, "tag", {{"flag", ""}, {"other", "1"}})}},
    {"later attribute replaces", "[t a=1 a=2 b b=3]", {TagAt(1, "t", {{"a", "2"}, {"b", "3"}})}},
    {"empty quoted value is a value", "[t a=\"\"]", {TagAt(1, "t", {{"a", ""}})}},
    {"quote directly followed by the next attribute",
     "[t a=\"x\"b=2]",
     {TagAt(1, "t", {{"a", "x"}, {"b", "2"}})}},
    {"escapes in names and values",
     "[t\\]x a=x\\]y\\ z b=\"q\\\"q\\\\\"]",
     {TagAt(1, "t]x", {{"a", "x]y z"}, {"b", "q\"q\\"}})}},
    {"unquoted value holds [ and =", "[t a=[b=c]", {TagAt(1, "t", {{"a", "[b=c"}})}},
    {"attribute names take no escapes", "[t a\\b=1]", {TagAt(1, "t", {{"a\\b", "1"}})}},
    {"white space and line feeds inside a tag",
     "[\n t\ta=1\n\n b\n=\n2 ]",
     {TagAt(6, "t", {{"a", "1"}, {"b", "2"}})}},
    {"a quoted value spans lines", "[t a=\"x\ny\"]", {TagAt(2, "t", {{"a", "x\ny"}})}},
    {"empty tag", "[]", {ErrorAt(1, kIllegal)}},
    {"blank tag", "[ \n ]", {ErrorAt(2, kIllegal)}},
    {"stray [ restarts the tag", "[a x[b]", {ErrorAt(1, kIllegal), TagAt(1, "b")}},
    {"stray [ in a tag name", "[a[b c=1]", {ErrorAt(1, kIllegal), TagAt(1, "b", {{"c", "1"}})}},
    {"stray [ after an attribute name", "[a x [b]", {ErrorAt(1, kIllegal), TagAt(1, "b")}},
    {"empty name before = skips to the closing bracket",
     "[a =1 x=\"]\"]あ",
     {ErrorAt(1, kIllegal), TextAt(1, "\"]あ")}},
    {"empty name before = skips to the next tag",
     "[a =1 x [b]",
     {ErrorAt(1, kIllegal), TagAt(1, "b")}},

    // Text.
    {"text, tag, text", "あabc[r]def", {TextAt(1, "あabc"), TagAt(1, "r"), TextAt(1, "def")}},
    {"@ inside text", "あabc@def", {TextAt(1, "あabc"), TagAt(1, "@"), TextAt(1, "def")}},
    {"text goes on after @ with its spaces",
     "あ@ b \n",
     {TextAt(1, "あ"), TagAt(1, "@"), TextAt(2, " b ")}},
    {"leading blanks are skipped after a tag", "[r]  x y", {TagAt(1, "r"), TextAt(1, "x y")}},
    {"escapes in text", "あa\\[b\\@c\\\\d", {TextAt(1, "あa[b@c\\d")}},
    {"backslash before a multi-byte character is dropped", "あ\\い", {TextAt(1, "あい")}},
    {"backslash starts a text line", "\\a[r]", {TextAt(1, "a"), TagAt(1, "r")}},
    {"\\* and \\; are texts", "\\*\n\\;", {TextAt(2, "*"), TextAt(2, ";")}},
    {"\\[ still opens a tag", "\\[r]", {TagAt(1, "r")}},
    {"@ between commands", "[r]@@", {TagAt(1, "r"), TagAt(1, "@"), TagAt(1, "@")}},
    {"each line is a text", "あ\nい\n", {TextAt(2, "あ"), TextAt(3, "い")}},
    {"CR is dropped everywhere",
     "あ\r\nい\rう\r\n[t a=\"x\r\ny\"]",
     {TextAt(2, "あ"), TextAt(3, "いう"), TagAt(4, "t", {{"a", "x\ny"}})}},
    {"comment markers are text inside text", "あ;b//c", {TextAt(1, "あ;b//c")}},
    {"a lone slash starts text", "[r]/a", {TagAt(1, "r"), TextAt(1, "/a")}},
    {"byte-order mark is text", "\xEF\xBB\xBF[r]", {TextAt(1, "\xEF\xBB\xBF"), TagAt(1, "r")}},
    {"text stops at NUL", std::string("\\a\0[r]", 6), {TextAt(1, "a")}},

    // Labels and comments.
    {"label takes the next line's number", "*start\n", {LabelAt(2, "start")}},
    {"label keeps its spaces", "*a b \r\n", {LabelAt(2, "a b ")}},
    {"label at the end of the text", "[r]*x", {TagAt(1, "r"), LabelAt(1, "x")}},
    {"comments", "; c [r]\n// d\n/* e\n[x] */[r]", {TagAt(4, "r")}},
    {"only a block comment", "/* [r]\n*/", {}},
    {"empty text", "", {}},
    {"open block comment", "[r]/* x", {TagAt(1, "r")}},

    // Block tags.
    {"lua block", "[lua]x = 1 -- [/y][/lua]", {TagAt(1, "lua", {{"script", "x = 1 -- [/y]"}})}},
    {"lua block is raw and spans lines",
     "[lua a=1]\\x\r\n\"[/lua ][/lua]",
     {TagAt(2, "lua", {{"a", "1"}, {"script", "\\x\n\"[/lua ]"}})}},
    {"lua content appends to a script attribute",
     "[lua script=a]b[/lua]",
     {TagAt(1, "lua", {{"script", "ab"}})}},
    {"open lua block is dropped", "[r][lua]x = 1", {TagAt(1, "r")}},

    // Line numbers.
    {"line numbers",
     "\\abc\n[r]\n*l\n[a\nb]\n\n@",
     {TextAt(2, "abc"), TagAt(2, "r"), LabelAt(4, "l"), TagAt(5, "a", {{"b", ""}}), TagAt(7, "@")}},
    {"escaped line feed counts", "\\a\\\nb\n[r]", {TextAt(3, "a\nb"), TagAt(3, "r")}},

    // Open at the end of the text: one error, nothing read past the end.
    {"open tag name", "[tag", {ErrorAt(1, kIllegal)}},
    {"open after attribute", "[tag a", {ErrorAt(1, kIllegal)}},
    {"open unquoted value", "[tag a=b", {ErrorAt(1, kIllegal)}},
    {"open quoted value", "[tag a=\"b\n", {ErrorAt(2, kIllegal)}},
    {"backslash at the end of a quoted value", "[tag a=\"b\\", {ErrorAt(1, kIllegal)}},
    {"backslash at the end of a tag name", "[tag\\", {ErrorAt(1, kIllegal)}},
    {"backslash at the end of text", "あ\\", {TextAt(1, "あ")}},
    {"lone backslash", "\\", {}},
};

// Titles become test names through CaseName, so each must map to a distinct name.
INSTANTIATE_TEST_SUITE_P(Cases, ParserSyntax, ::testing::ValuesIn(kSyntaxCases),
                         [](const auto& info) { return CaseName(info.param.title); });

}  // namespace
}  // namespace sorbeth::test
