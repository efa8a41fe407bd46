#include <gtest/gtest.h>

#include "engine/EngineHarness.h"

namespace sorbeth::test {
namespace {

TEST(Execute, EvaluatesDollarAttributesAndTracesThem) {
  CEngineHarness h(Files{{"main.iet",
                          "[var name=p data=q][var name=q data=5]\n"
                          "[var name=x data=\"$$p\"][var name=y data=\"$q + 1\"][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(h.Var("x"), "5");
  EXPECT_EQ(h.Var("y"), "6");
  EXPECT_TRUE(h.Logged("main.iet(2): var data=\"$$p\"(5) name=\"x\""));
  EXPECT_TRUE(h.Logged("main.iet(2): var data=\"$q + 1\"(6) name=\"y\""));
  EXPECT_TRUE(h.Logged("main.iet(1): var data=\"q\" name=\"p\""));
}

TEST(Execute, NoTraceWithDebugModeZero) {
  CEngineHarness h(Files{{"main.iet", "[var name=x data=1][nosuch][stop]"}}, 0, 3);
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(h.Var("x"), "1");
  EXPECT_TRUE(h.log.empty());
}

TEST(Execute, TraceLinesAreIndentedByCallDepth) {
  CEngineHarness h(
      Files{{"main.iet", "[call label=sub][stop]\n*sub\n[var name=x data=1][return]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_TRUE(h.Logged("  main.iet(3): var data=\"1\" name=\"x\""));
}

TEST(Execute, PrintShowsItsDataAsText) {
  CEngineHarness h(Files{{"main.iet", "[print data=\"hello\"]plain[stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(h.messages.printed, (std::vector<std::string>{"hello", "plain"}));
  ASSERT_EQ(h.engine->SaveData().PageRecords()[""].size(), 2u);
  EXPECT_EQ(h.engine->SaveData().PageRecords()[""][0].name, "hello");
}

TEST(Execute, OverflowQueuesClickWaitNewPageAndTheRest) {
  // A line that starts with "\\" is text even though it begins with ASCII letters.
  CEngineHarness h(Files{{"main.iet", "\\abcdef[var name=after data=1][stop]"}});
  h.messages.overflowAfter = 2;
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(h.engine->State(), ClickWait);
  EXPECT_EQ(h.Var("s.overflowed"), "1");
  EXPECT_TRUE(h.Logged("main.iet(1): メッセージレイヤーがあふれました。(cdef)"));
  h.keys.triggered.insert(1);  // left button: advance
  h.Frame();
  // The new page (pending until the page tag exists) and exactly the remainder follow.
  EXPECT_EQ(h.messages.printed.back(), "cdef");
  EXPECT_EQ(h.Var("after"), "1");
  EXPECT_EQ(h.engine->SaveData().PageRecords()[""][0].name, "ab");
}

TEST(Execute, EmptyNameStopsTheFrame) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  ASSERT_FALSE(h.Boot());
  EXPECT_TRUE(h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 1, ""), false));
  EXPECT_FALSE(h.engine->Execute(CScriptBlock(CScriptBlock::Label, 1, "x"), false));
}

// A text doubled in a loop used to grow to gigabytes. Past the limit (64 MiB by default, 1 MiB
// here to keep the test quick) the command that would make the text is skipped with one line (not
// repeated while the loop tries again), and the variable keeps its value.
TEST(ValueSize, DoublingStopsAtTheLimitAndTheVariableKeepsItsValue) {
  CEngineHarness h(
      Files{{"main.iet",
             "[var name=s data=x][var name=n data=0]\n"
             "[loop estimate=$n<22][var name=s data=$s+s][var name=n data=$n+1][/loop]\n"}},
      1, 1);
  CDynamicVariables::Instance().SetInt("ini.VariableMaxSize", 1 << 20);
  h.Start();
  ASSERT_FALSE(h.Boot());
  h.RunToExit(10);
  EXPECT_EQ(h.engine->Variables().Find("s")->GetString().size(), size_t{1} << 20);
  const std::string line =
      "main.iet(2): [var] a text longer than 1048576 bytes (VARIABLE_MAX_SIZE) is not made: the "
      "command is skipped.";
  // Refused twice, reported once.
  EXPECT_EQ(h.log, (std::vector<std::string>{line}));
}

TEST(ValueSize, JoinsAndStoredTextsAreBoundAlike) {
  CEngineHarness h(Files{{"main.iet",
                          "[var name=s data=klmnopqrst][var name=s data=$s+s]\n"
                          "[var name=t data=klmnopqrstabcdefgh][var name=u data=$s+s+s]\n"}},
                   1, 1);
  CDynamicVariables::Instance().SetInt("ini.VariableMaxSize", 16);
  h.Start();
  ASSERT_FALSE(h.Boot());
  h.RunToExit(10);
  EXPECT_EQ(h.Var("s"), "klmnopqrst");
  EXPECT_EQ(h.Var("t"), "<absent>");
  EXPECT_EQ(h.Var("u"), "<absent>");
  EXPECT_EQ(h.log, (std::vector<std::string>{
                       "main.iet(1): [var] a text longer than 16 bytes (VARIABLE_MAX_SIZE) is not "
                       "made: the command is skipped.",
                       "main.iet(2): [var] a text longer than 16 bytes (VARIABLE_MAX_SIZE) is not "
                       "made: the variable keeps its value.",
                       "main.iet(2): [var] a text longer than 16 bytes (VARIABLE_MAX_SIZE) is not "
                       "made: the command is skipped."}));
}

}  // namespace
}  // namespace sorbeth::test
