/*
 * Tests the script engine's control flow: if/elseif/else, loops, jumps, calls, returns, macros,
 * the tag command and the call-depth limit. Each FlowCase writes its files into a game folder
 * through CEngineHarness, boots, runs frames until Exit and compares variables, with "<absent>"
 * for one that is unset. The detail tests instead drive single frames and check the log, the call
 * stack and the variable scopes directly. The depth tests change a configuration setting and call
 * Start again so that the new engine reads it.
 */
#include <gtest/gtest.h>

#include "engine/EngineHarness.h"

namespace sorbeth::test {
namespace {

// One scenario for the parameterized test; every case provides a main.iet next to any other files
// it needs.
struct FlowCase {
  const char* name;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> expected;  // variable -> value ("<absent>" when unset)
};

// Parameterized fixture with no state of its own; each test builds its harness from the case it is
// given.
class ControlFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(ControlFlow, RunsTheExpectedCommands) {
  const FlowCase& c = GetParam();
  CEngineHarness h(c.files);
  // Boot returns false when it succeeds, so a failed boot ends the case here.
  ASSERT_FALSE(h.Boot());
  // RunToExit stops after 1000 frames, so a scenario that never exits fails the state check below
  // instead of hanging.
  h.RunToExit();
  EXPECT_EQ(h.engine->State(), Exit);
  // The streamed name shows which variable differed when a check fails.
  for (const auto& [name, value] : c.expected) EXPECT_EQ(h.Var(name), value) << name;
}

// Among these cases, an inner if inside an untaken branch is skipped whole, including its else,
// and reaching the end of a called file acts as a return.
const FlowCase kFlowCases[] = {
    {"NestedIfTakesOnlyTheOuterElse",
     {{"main.iet",
       "[if estimate=0][if estimate=1][var name=a data=1][else][var name=b data=1][/if]"
       "[var name=x data=1][else][var name=c data=1][/if][var name=end data=1]"}},
     {{"a", "<absent>"}, {"b", "<absent>"}, {"x", "<absent>"}, {"c", "1"}, {"end", "1"}}},
    {"ElseIfRunsAndElseIsSkipped",
     {{"main.iet",
       "[if estimate=0][var name=a data=1][elseif estimate=1][var name=b data=1]"
       "[else][var name=c data=1][/if][var name=end data=1]"}},
     {{"a", "<absent>"}, {"b", "1"}, {"c", "<absent>"}, {"end", "1"}}},
    {"TakenIfSkipsElse",
     {{"main.iet", "[if estimate=1][var name=a data=1][else][var name=b data=1][/if]"}},
     {{"a", "1"}, {"b", "<absent>"}}},
    {"LoopTestsItsConditionOnEveryPass",
     {{"main.iet",
       "[var name=f.i data=0][var name=n data=0]\n[loop estimate=\"$f.i < 3\"]\n"
       "[var name=f.i data=\"$f.i + 1\"][var name=n data=\"$n + 1\"]\n[/loop]"}},
     {{"f.i", "3"}, {"n", "3"}}},
    {"NestedLoops",
     {{"main.iet",
       "[var name=i data=0][var name=n data=0][loop estimate=\"$i < 2\"][var name=j data=0]"
       "[loop estimate=\"$j < 3\"][var name=n data=\"$n + 1\"][var name=j data=\"$j + 1\"][/loop]"
       "[var name=i data=\"$i + 1\"][/loop]"}},
     {{"n", "6"}}},
    {"EndLoopWithoutLoopEndsTheFile",
     {{"main.iet", "[var name=a data=1][/loop][var name=b data=1]"}},
     {{"a", "1"}, {"b", "<absent>"}}},
    {"FalseLoopWithoutEndSkipsToEndOfFile",
     {{"main.iet", "[loop estimate=0][var name=a data=1]"}},
     {{"a", "<absent>"}}},
    {"JumpToLabelInOtherFile",
     {{"main.iet", "[jump file=other.iet label=there][var name=a data=1]"},
      {"other.iet", "[var name=b data=1]\n*there\n[var name=c data=1]"}},
     {{"a", "<absent>"}, {"b", "<absent>"}, {"c", "1"}}},
    {"JumpWithoutExtensionFindsTheIetFile",
     {{"main.iet", "[jump file=other label=there]"}, {"other.iet", "*there\n[var name=c data=1]"}},
     {{"c", "1"}}},
    {"CallReturnsAfterTheCall",
     {{"main.iet",
       "[call label=sub][var name=after data=\"$inside\"][exit]\n*sub\n"
       "[var name=inside data=7][return]"}},
     {{"after", "7"}}},
    {"EndOfCalledFileReturns",
     {{"main.iet", "[call file=sub.iet][var name=after data=1]"},
      {"sub.iet", "[var name=in data=1]"}},
     {{"in", "1"}, {"after", "1"}}},
    {"ReturnWithEmptyStackEnds",
     {{"main.iet", "[return][var name=a data=1]"}},
     {{"a", "<absent>"}}},
    {"ExitEnds", {{"main.iet", "[exit][var name=a data=1]"}}, {{"a", "<absent>"}}},
    {"MacroParametersAreLocal",
     {{"main.iet", "[mymacro a=1][var name=seen data=\"$inside\"]"},
      {"macro.iet", "*mymacro\n[var name=inside data=\"$a\"]\n[return]"}},
     {{"inside", "1"}, {"seen", "1"}, {"a", "<absent>"}}},
    {"MacroFileAddedAndRemoved",
     {{"main.iet", "[macroadd file=more.iet][m2][macrodel file=more.iet][var name=after data=1]"},
      {"more.iet", "*m2\n[var name=ran data=1][return]"}},
     {{"ran", "1"}, {"after", "1"}}},
    {"CallToMissingFileContinues",
     {{"main.iet", "[call file=nothere.iet label=x][var name=b data=1]"}},
     {{"b", "1"}}},
    {"TagBuildsATag",
     {{"main.iet", "[tag data=\"var,name,t,data,5\"][tag data=\"var,name,c,data,a\\\\,b\"]"}},
     {{"t", "5"}, {"c", "a,b"}}},
};

// The generator uses each case's name as the test name, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ControlFlow, ::testing::ValuesIn(kFlowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControlFlowDetails, CallToMissingTargetLogsAndKeepsTheStack) {
  CEngineHarness h(Files{{"main.iet", "[call file=nothere.iet label=x][stop]"}});
  ASSERT_FALSE(h.Boot());
  // One frame runs up to [stop]; the refused call pushes nothing, so the stack stays empty.
  h.Frame();
  EXPECT_TRUE(h.engine->CallStack().empty());
  // Logged matches substrings, so any prefix on the log line does not matter.
  EXPECT_TRUE(h.Logged(
      "main.iet(1): [call file=\"nothere.iet\" label=\"x\"] 指定された場所は見つかりません。"));
}

TEST(ControlFlowDetails, MacroScopeIsGoneAfterReturn) {
  CEngineHarness h(
      Files{{"main.iet", "[mymacro a=1][stop]"}, {"macro.iet", "*mymacro\n[stop]\n[return]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  // Inside the macro a single scope holds its parameter a.
  ASSERT_EQ(h.engine->Variables().ScopeCount(), 1u);
  EXPECT_EQ(h.Var("a"), "1");
  h.engine->Jump("", "");  // leave the stop; the scope stays with the call stack
  EXPECT_EQ(h.engine->Variables().ScopeCount(), 1u);
  // Return gives false when it pops the call, and the macro's scope goes with it.
  EXPECT_FALSE(h.engine->Return());
  EXPECT_EQ(h.engine->Variables().ScopeCount(), 0u);
  EXPECT_EQ(h.Var("a"), "<absent>");
}

TEST(ControlFlowDetails, TagDataForms) {
  // The test expects the first form to print only "hello" and the second, a name with no value
  // after it, to log the invalid-parameter line.
  CEngineHarness h(Files{{"main.iet", "[tag data=\"\\\\,hello\"][tag data=\"var,name\"][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  ASSERT_EQ(h.messages.printed.size(), 1u);
  EXPECT_EQ(h.messages.printed[0], "hello");
  EXPECT_TRUE(h.Logged("main.iet(1): パラメータが不正です。"));
}

TEST(ControlFlowDetails, UnknownTagLogsOnceAndContinuesInTheSameFrame) {
  CEngineHarness h(Files{{"main.iet", "[nosuch x=1][var name=after data=1][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(h.Var("after"), "1");
  int count = 0;
  // Every log line is scanned so that the unknown tag is shown to be reported exactly once, not
  // once per retry.
  for (const auto& line : h.log)
    if (line.find("[nosuch] 未知のタグ、または未定義のマクロです。") != std::string::npos) ++count;
  EXPECT_EQ(count, 1);
}

TEST(ControlFlowDetails, HandlerCommandJumpsOrCallsAndRunsItsHandlerTag) {
  CEngineHarness h(Files{{"main.iet", "[stop]\n*target\n[var name=reached data=1][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  // The block names a label and a handler tag with that tag's attributes; after the next frame
  // both the handler's var and the jump to the label have taken effect.
  CScriptBlock handler(CScriptBlock::Tag, 1, "setonpush",
                       {{"label", "target"}, {"handler", "var"}, {"name", "h"}, {"data", "2"}});
  EXPECT_FALSE(h.engine->RunHandler(handler));
  h.Frame();
  EXPECT_EQ(h.Var("h"), "2");
  EXPECT_EQ(h.Var("reached"), "1");
  // RunHandler gives true when the label is not found and for an empty block.
  EXPECT_TRUE(
      h.engine->RunHandler(CScriptBlock(CScriptBlock::Tag, 1, "x", {{"label", "nowhere"}})));
  EXPECT_TRUE(h.engine->RunHandler(CScriptBlock()));
}

// Each log line counts once, however often it contains the text.
int CountLines(const std::vector<std::string>& log, const std::string& text) {
  int count = 0;
  for (const auto& line : log) count += line.find(text) != std::string::npos;
  return count;
}

// A label or a macro that calls itself used to grow the call stack until memory ran out. At the
// depth limit (10,000 by default) the call is not made, with one line, and the scenario goes on
// with the next command: here the end of the file, so the calls return one by one.
TEST(CallDepth, SelfCallingLabelAndMacroStopAtTheLimit) {
  // Two games that recurse without end: a label that calls itself, and a macro that invokes itself
  // from macro.iet.
  const std::vector<Files> games = {
      {{"main.iet", "*spin\n[call label=spin]\n"}},
      {{"main.iet", "[m]\n"}, {"macro.iet", "*m\n[m]\n[return]\n"}},
  };
  const std::vector<std::string> lines = {
      "main.iet(2): the call stack is 10000 calls deep (MAX_CALL_DEPTH): the call is not made.",
      "macro.iet(2): the call stack is 10000 calls deep (MAX_CALL_DEPTH): the call is not made."};
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // With debug level 1 the test expects the depth line to be the only log line.
    CEngineHarness h(games[i], 1, 1);
    ASSERT_FALSE(h.Boot());
    // Ten frames are enough because the refused call leads to the end of the file and the calls
    // then unwind.
    h.RunToExit(10);
    EXPECT_EQ(h.engine->State(), Exit);
    EXPECT_TRUE(h.engine->CallStack().empty());
    EXPECT_EQ(h.engine->Variables().ScopeCount(), 0u);
    // The line stands at the depth of the refused call: indented as deep as the log shows.
    ASSERT_EQ(h.log.size(), 1u);
    EXPECT_EQ(h.log[0], std::string(64, ' ') + "[10000] " + lines[i]);
  }
}

TEST(CallDepth, TheLimitIsASettingAndTheNextCommandRuns) {
  CEngineHarness h(Files{{"main.iet",
                          "[var name=n data=0][var name=after data=0][call label=a][exit]\n"
                          "*a\n[var name=n data=$n+1][call label=a]\n"
                          "[var name=after data=$after+1][return]\n"}},
                   1, 1);
  // The setting is made before Start so that the engine Start builds reads the limit of 3,
  // replacing the one the constructor built.
  CDynamicVariables::Instance().SetInt("ini.MaxCallDepth", 3);
  h.Start();
  ASSERT_FALSE(h.Boot());
  h.RunToExit(10);
  EXPECT_EQ(h.Var("n"), "3");
  EXPECT_EQ(h.Var("after"), "3");
  EXPECT_EQ(CountLines(h.log, "main.iet(3): the call stack is 3 calls deep"), 1);
  // The refused call must not also be reported as a missing target.
  EXPECT_EQ(CountLines(h.log, "指定された場所は見つかりません"), 0);
}

}  // namespace
}  // namespace sorbeth::test
