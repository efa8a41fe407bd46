#include "script/Compute.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/EngineHarness.h"
#include "script/SorbethVariables.h"

namespace sorbeth {
namespace {

enum Kind { kInt, kString, kFail };

struct Case {
  const char* expression;
  Kind kind;
  const char* text;  // the value's text (for kInt the decimal text)
};

class ComputeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetVariables(vars_); }

  static void SetVariables(CSorbethVariables& vars) {
    vars.SetInt("f.i", 2);
    vars.SetString("f.item3", "three");
    vars.SetString("f.item3.x", "deep");
    vars.SetString("a12", "spliced twice");
    vars.SetString("x", "5");  // a game variable after a save and load: a numeric string
    vars.SetString("ref", "f.i");
    vars.SetInt("neg", -7);
  }

  virtual void Check(const Case& c) {
    SCOPED_TRACE(std::string("expression: ") + c.expression);
    std::optional<CVariant> value = vars_.Evaluate(c.expression);
    if (c.kind == kFail) {
      EXPECT_FALSE(value.has_value()) << "value: " << value->GetString();
      EXPECT_EQ(vars_.EvaluateToString(c.expression), "");
      return;
    }
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->IsString(), c.kind == kString);
    EXPECT_EQ(value->GetString(), c.text);
  }

  CSorbethVariables vars_;
};

// The tables of expressions, in each encoding a game may use: evaluated directly, and through the
// engine as the value of a "$" attribute, which is how scenarios reach them.
class ComputeTableTest : public ComputeTest, public ::testing::WithParamInterface<TextEncoding> {
 protected:
  void SetUp() override {
    ComputeTest::SetUp();
    vars_.SetEncoding(GetParam());
    game_ = std::make_unique<test::CGameFolderFixture>(
        test::Files{{"main.iet", "[stop]"}},
        GetParam() == kUtf8 ? "CHARSET=UTF-8\n" : "CHARSET=Shift_JIS\n");
    game_->engine = std::make_unique<CSorbeth>(CEngineSetup::FromConfiguration());
    test::AddStandardModules(*game_->engine);
    ASSERT_FALSE(game_->Boot());
    ASSERT_EQ(game_->engine->Encoding(), GetParam());
    SetVariables(game_->engine->Variables());
  }

  void Check(const Case& c) override {
    ComputeTest::Check(c);
    SCOPED_TRACE(std::string("through the engine: ") + c.expression);
    game_->engine->Execute(
        CScriptBlock(CScriptBlock::Tag, 1, "var",
                     {{"name", "result"}, {"data", std::string("$") + c.expression}}),
        false);
    EXPECT_EQ(game_->Var("result"), c.text);
  }

  std::unique_ptr<test::CGameFolderFixture> game_;
};

TEST_P(ComputeTableTest, ArithmeticAndPrecedence) {
  const Case cases[] = {
      {"1+2*3", kInt, "7"},
      {"(1+2)*3", kInt, "9"},
      {"7/2", kInt, "3"},
      {"-7/2", kInt, "-3"},  // truncation toward zero
      {"-7%3", kInt, "-1"},
      {"7%-3", kInt, "1"},
      {"1-2-3", kInt, "-4"},  // left to right within a pass
      {"100/10/5", kInt, "2"},
      {"2*3%4", kInt, "2"},
      {" 1 +\t2\r\n* 3 ", kInt, "7"},
      {"((2))", kInt, "2"},
      {"1+2<4", kInt, "1"},  // additive before relational
      {"3>2>1", kInt, "0"},
      {"1<2==1", kInt, "1"},  // relational before equality
      {"2<=2", kInt, "1"},
      {"3>=4", kInt, "0"},
      {"1!=2", kInt, "1"},
      {"1||0&&0", kInt, "1"},  // && before ||
      {"0&&1||1", kInt, "1"},
      {"5&&-3", kInt, "1"},
      {"0||0", kInt, "0"},
      {"0x1F+1", kInt, "32"},
      {"0X10", kInt, "16"},
      {"0xffffffff", kInt, "-1"},
      {"2147483647+1", kInt, "-2147483648"},  // 32-bit wrap-around
      {"65536*65536", kInt, "0"},
      {"2147483648", kInt, "-2147483648"},
      {"4294967296", kInt, "-1"},  // beyond 32 bits: all ones
      {"10/0", kFail, ""},
      {"10%0", kFail, ""},
      {"1+10/(2-2)", kFail, ""},
      // The quotient does not fit: it wraps instead of trapping.
      {"-2147483648/-1", kInt, "-2147483648"},
      {"-2147483648%-1", kInt, "0"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_P(ComputeTableTest, SignsOnlyBeforeLiterals) {
  const Case cases[] = {
      {"-5", kInt, "-5"},     {"+5", kInt, "5"},
      {"3*-2", kInt, "-6"},   {"3--2", kInt, "5"},
      {"3 - -2", kInt, "5"},  {"1<-1", kInt, "0"},
      {"1==+1", kInt, "1"},   {"(-5)", kInt, "-5"},
      {"-0x10", kInt, "-16"}, {"-2147483648", kInt, "-2147483648"},
      {"-x", kFail, ""},      {"-(1)", kFail, ""},
      {"- 5", kFail, ""},     {"--5", kFail, ""},
      {"-'5'", kFail, ""},    {"2*+f.i", kFail, ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST_P(ComputeTableTest, StringsAndComparisons) {
  const Case cases[] = {
      {"'abc'", kString, "abc"},
      {"''", kString, ""},
      {"'a b'", kString, "a b"},
      {"'it\\'s'", kString, "it's"},
      {"'a\\\\b'", kString, "a\\b"},
      {"'(1+2)'", kString, "(1+2)"},
      {"'ab'+'cd'", kString, "abcd"},
      {"'1'+'2'", kInt, "3"},  // numeric strings add as numbers
      {"'a'+1", kString, "a1"},
      {"1+2+'a'", kString, "3a"},
      {"'a'+1+2", kString, "a12"},
      {"''+5", kInt, "5"},  // the empty text counts as numeric
      {"'0x10'+1", kInt, "17"},
      {"'-3'+1", kInt, "-2"},
      {"'+3'+1", kString, "+31"},
      {"'12abc'-2", kInt, "10"},  // "-" always subtracts the numbers the texts start with
      {"'abc'*2", kInt, "0"},
      {"'abc'=='abc'", kInt, "1"},
      {"'abc'!='abd'", kInt, "1"},
      {"'10'==10", kInt, "1"},  // a string on either side compares texts
      {"'010'==10", kInt, "0"},
      {"'010'<=10", kInt, "1"},  // relational operators always compare numbers
      {"'abc", kFail, ""},       // not closed
      {"1+'abc", kFail, ""},
      {"'abc\\'", kFail, ""},
      {"'a''b'", kFail, ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST_P(ComputeTableTest, VariableNames) {
  const Case cases[] = {
      {"f.i", kInt, "2"},
      {"f.i+1", kInt, "3"},
      {"f.i*f.i", kInt, "4"},
      {"neg%3", kInt, "-1"},
      {"f.item(f.i+1)", kString, "three"},
      {"f.item(f.i+1).x", kString, "deep"},
      {"f.item( f.i + 1 )", kString, "three"},
      {"a(1)(2)", kString, "spliced twice"},
      {"f.item('3')", kString, "three"},
      {"x", kString, "5"},  // a bare name yields the variable's own value
      {"x==5", kInt, "1"},  // compared as texts
      {"x=='5'", kInt, "1"},
      {"x+1", kInt, "6"},  // a numeric string adds as a number
      {"f.i==2&&x!=4", kInt, "1"},
      {"unknown", kInt, "0"},
      {"a=b", kInt, "0"},  // a lone "=" belongs to the name
      {"!a&b|c", kInt, "0"},
      {"a'b", kFail, ""},  // a quote inside a name
      {"f.item(", kFail, ""},
      {"f.item(1", kFail, ""},
      {"f.item()", kFail, ""},
      {"f.item(10/0)", kFail, ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST_P(ComputeTableTest, SyntaxErrorsFail) {
  const char* cases[] = {"",   "   ",  "1 2",     "1+",    "*3",  "1*/2", "(1",      "1)",
                         "()", "2(3)", "f.i (1)", "12abc", "1.5", "0xg",  "f.i f.i", "1 'a'"};
  for (const char* expression : cases) Check({expression, kFail, ""});
}

INSTANTIATE_TEST_SUITE_P(Encodings, ComputeTableTest, ::testing::Values(kShiftJis, kUtf8),
                         [](const auto& info) {
                           return std::string(info.param == kUtf8 ? "Utf8" : "ShiftJis");
                         });

TEST_F(ComputeTest, ReferenceCreatesTheVariableAsZero) {
  ASSERT_EQ(vars_.Find("fresh"), nullptr);
  ASSERT_FALSE(vars_.TakeGlobalChanged());
  EXPECT_EQ(vars_.EvaluateToString("fresh"), "0");
  ASSERT_NE(vars_.Find("fresh"), nullptr);
  EXPECT_FALSE(vars_.Find("fresh")->IsString());
  EXPECT_FALSE(vars_.TakeGlobalChanged());

  // Creating a "g." or "s." variable is a change of its persistent file.
  EXPECT_EQ(vars_.EvaluateToString("g.fresh + s.fresh"), "0");
  EXPECT_TRUE(vars_.TakeGlobalChanged());
  EXPECT_TRUE(vars_.TakeSystemChanged());
  EXPECT_EQ(vars_.EvaluateToString("g.fresh"), "0");
  EXPECT_FALSE(vars_.TakeGlobalChanged());

  // The spliced name is the one created.
  EXPECT_EQ(vars_.EvaluateToString("f.item(f.i*2)"), "0");
  EXPECT_NE(vars_.Find("f.item4"), nullptr);
}

TEST_F(ComputeTest, NestingDepthIsBounded) {
  const std::string shallow = std::string(100, '(') + "7" + std::string(100, ')');
  EXPECT_EQ(vars_.EvaluateToString(shallow), "7");
  const std::string deep = std::string(100000, '(') + "7" + std::string(100000, ')');
  EXPECT_FALSE(vars_.Evaluate(deep).has_value());
  const std::string deepName = std::string(100000, 'a') + std::string(100000, '(');
  EXPECT_FALSE(vars_.Evaluate(deepName).has_value());
}

TEST_F(ComputeTest, MultiByteCharactersAreNeverSyntax) {
  // In Shift_JIS the trail byte of 0x83 0x5C is a backslash and that of 0x83 0x7C a "|".
  vars_.SetInt("a\x83\x7C", 5);
  vars_.SetEncoding(kShiftJis);
  Check({"'\x83\x5C'", kString, "\x83\x5C"});
  Check({"'\x83\x5C'+'x'", kString, "\x83\x5Cx"});
  Check({"a\x83\x7C||0", kInt, "1"});
  Check({"a\x83\x7C+1", kInt, "6"});
  Check({"'\\\x83\x5C'", kString, "\x83\x5C"});
  Check({"'ab\x83", kFail, ""});  // a lead byte cut off by the end of the text
  // In UTF-8 the same bytes are a stray continuation byte and a real backslash.
  vars_.SetEncoding(kUtf8);
  Check({"'\x83\x5C'", kFail, ""});
  Check({"'\xE3\x81\x82'", kString, "\xE3\x81\x82"});
  Check({"'\xE3\x81'", kFail, ""});  // the quote completes the three-byte character
}

TEST_F(ComputeTest, AttributeValuesAreEvaluatedOncePerDollar) {
  vars_.SetString("first", "second");
  vars_.SetInt("second", 7);
  EXPECT_EQ(vars_.EvaluateAttribute("plain text"), "plain text");
  EXPECT_EQ(vars_.EvaluateAttribute("$first"), "second");
  EXPECT_EQ(vars_.EvaluateAttribute("$$first"), "7");
  EXPECT_EQ(vars_.EvaluateAttribute("$f.i*10"), "20");
  EXPECT_EQ(vars_.EvaluateAttribute("$1 2"), "");
  EXPECT_EQ(vars_.EvaluateAttribute("$"), "");
  EXPECT_EQ(vars_.EvaluateAttribute("$$ref"), "2");
}

TEST(Compute, QuotesAreRegistered) {
  CCompute compute;  // a bare evaluator knows no quote: the quote is a byte of a name
  EXPECT_EQ(compute.EvaluateToString("'a'"), "0");
  EXPECT_NE(compute.Find("'a'"), nullptr);
  compute.AddQuote('"');
  EXPECT_EQ(compute.EvaluateToString("\"a b\""), "a b");
  EXPECT_FALSE(compute.Evaluate("\"a b'").has_value());
}

}  // namespace
}  // namespace sorbeth
