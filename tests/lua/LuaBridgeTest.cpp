// The Lua bridge: load-time blocks, `calllua`, the methods of the CLua object with their
// wrong-argument messages, the hooks and how Lua errors are reported without stopping the game.
#include <gtest/gtest.h>

#include "LuaHarness.h"
#include "lua/Lua.h"

namespace sorbeth::test {
namespace {

// A [lua] block's functions exist once the file has loaded; calllua passes the CLua object and a
// table of the tag's attributes, including `function` itself, so `t.x .. '/' .. t['function']`
// gives "hello/f".
TEST(LuaBridge, BlocksRunAtLoadAndCallluaPassesTheObjectAndTheAttributes) {
  CLuaHarness h(Files{{"main.iet",
                       "[lua]\n"
                       "function f(e, t)\n"
                       "  e:tag({'var', name='got', data=t.x .. '/' .. t['function']})\n"
                       "end\n"
                       "function g(e, t) noArgs = (t == nil) end\n"
                       "[/lua]\n"
                       "[calllua function=f x=hello][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(h.Var("got"), "hello/f");
  // A hook gets the object alone.
  EXPECT_FALSE(h.Lua().CallHook("g"));
  h.Run("assert(noArgs == true)");
}

// A syntax error, a call to an undefined function and a runtime error each produce one log line,
// and the scenario keeps running up to setting `b`.
TEST(LuaBridge, ErrorsAreLoggedWithChunkAndLineAndTheGameGoesOn) {
  CLuaHarness h(Files{{"main.iet",
                       "[var name=a data=1]\n"
                       "[lua]\n"
                       "x = = 1\n"
                       "[/lua]\n"
                       "[lua]\n"
                       "function boom(e)\n"
                       "  error('broken')\n"
                       "end\n"
                       "[/lua]\n"
                       "[calllua function=nothere]\n"
                       "[calllua function=boom]\n"
                       "[var name=b data=2][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(h.Var("b"), "2");
  // The block's line numbers are those of the file.
  EXPECT_TRUE(h.Logged("main.iet(4): [Lua] main.iet:3: unexpected symbol near '='")) << h.log[0];
  EXPECT_TRUE(h.Logged("main.iet(10): [Lua] attempt to call a nil value"));
  EXPECT_TRUE(h.Logged("main.iet(11): [Lua] main.iet:7: broken"));
}

// Checks the query methods while key 65 is held and the pointer is at (12, 34), then checks how
// the key edges change over the next frames.
TEST(LuaBridge, MethodsReachTheEngine) {
  CLuaHarness h(Files{{"main.iet", "*top\n[var name=v data=abc]\n[stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  h.desktop.pointer = {12, 34};
  h.desktop.down = {65};
  // The sampler reads the fake desktop at the start of each frame, so 65 counts as pressed only in
  // this second frame.
  h.Frame();  // 65 pressed in this frame

  h.Run(
      "function probe(e)\n"
      "  e:debug('hello')\n"
      "  now, draw = e:now(), e:random()\n"
      "  value, sum = e:var('v'), e:var('1+2')\n"
      "  status = e:getScriptStatus()\n"
      "  block = e:getScriptBlock({file='main.iet', index=1})\n"
      "  push, down, downEdge, upEdge, decide = e:isPush(65), e:isDown(65), e:isDownEdge(65),\n"
      "      e:isUpEdge(65), e:isDecide(65)\n"
      "  mouse = e:getMousePoint()\n"
      "end");
  EXPECT_FALSE(h.Lua().CallHook("probe")) << h.Lua().GetLastError();
  EXPECT_TRUE(h.Logged("Lua: hello"));
  h.Run("assert(now == " + std::to_string(h.engine->Now()) + ")");
  h.Run("assert(draw >= 0 and draw <= 65535 and draw == math.floor(draw))");
  h.Run("assert(value == 'abc' and sum == '3')");
  // After [stop] the engine's status is Stopped.
  h.Run("assert(status == " + std::to_string(Stopped) + ")");
  h.Run(
      "assert(block.type == 2 and block.line == 2 and block.command == 'var')\n"
      "assert(block.parameter.name == 'v' and block.parameter.data == 'abc')");
  h.Run("assert(push and down and downEdge and not upEdge and decide)");
  h.Run("assert(mouse.x == 12 and mouse.y == 34)");

  // Held, then released: the edge queries follow the sampler.
  h.Frame();
  // In the frame after the press the key is still down, but neither edge nor push is reported.
  EXPECT_FALSE(h.Lua().CallHook("probe"));
  h.Run("assert(not push and down and not downEdge and not upEdge)");
  h.desktop.down.clear();
  h.Frame();
  EXPECT_FALSE(h.Lua().CallHook("probe"));
  h.Run("assert(not down and upEdge)");

  // The status and the position are written as they are.
  h.Run("function move(e) e:setScriptStatus(0) e:setScriptStack({file='main.iet', index=0}) end");
  // Status 0 sets the engine to Running and records Stopped as the previous state; the stack call
  // moves the caret to index 0 of main.iet.
  EXPECT_FALSE(h.Lua().CallHook("move"));
  EXPECT_EQ(h.engine->State(), Running);
  EXPECT_EQ(h.engine->Caret().previousState, Stopped);
  EXPECT_EQ(h.engine->Caret().index, 0u);
  // Without `file`, setScriptStack keeps the current file and changes only the index.
  h.Run("function move(e) e:setScriptStack({index=2}) end");
  EXPECT_FALSE(h.Lua().CallHook("move"));
  EXPECT_EQ(h.engine->Caret().file, "main.iet");
  EXPECT_EQ(h.engine->Caret().index, 2u);
}

// Each bad call stores a message as the last error, and the hook still returns false because no
// Lua error is raised.
TEST(LuaBridge, WrongArgumentsLeaveAMessageAndNoLuaError) {
  CLuaHarness h(Files{{"main.iet", "[stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"e:debug(1)", "Lua: debugメソャhの引数が不正です。"},
      {"e:tag(true)", "Lua: tagメソャhの引数が不正です。"},
      {"e:tag({time=5})", "Lua: tagメソャhの引数が不正です。"},
      {"e:var({})", "Lua: varメソャhの引数が不正です。"},
      {"e:setScriptStatus('1')", "Lua: setScriptStatusメソャhの引数が不正です。"},
      {"e:setScriptStack('x')", "Lua: setScriptStackメソャhの引数が不正です。"},
      {"e:getScriptBlock('x')", "Lua: getScriptBlockメソャhの引数が不正です。"},
      {"e:getScriptBlock({file='main.iet'})", "Lua: getScriptBlockメソャhの引数が不正です。"},
      {"e:getScriptBlock({file='main.iet', index=9})",
       "Lua: getScriptBlockメソャhの引数が不正です。指定されたブロックは見つかりません。"},
      {"e:getScriptBlock({file='other.iet', index=0})",
       "Lua: getScriptBlockメソャhの引数が不正です。指定されたブロックは見つかりません。"},
      {"e:setEventHandler(1)", "Lua: setEventHandlerメソャhの引数が不正です。"},
      {"e:isPush('a')", "Lua: isPushメソャhの引数が不正です。"},
      {"e:isDown(nil)", "Lua: isDownメソャhの引数が不正です。"},
      {"e:isDownEdge({})", "Lua: isDownEdgeメソャhの引数が不正です。"},
      {"e:isUpEdge()", "Lua: isUpEdgeメソャhの引数が不正です。"},
      {"e:isDecide('1')", "Lua: isDecideメソャhの引数が不正です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    h.Run(std::string("function t(e) r = ") + c.call + " end");
    EXPECT_FALSE(h.Lua().CallHook("t"));
    EXPECT_EQ(h.Lua().GetLastError(), c.message);
    // Nil, or an empty table from the method that returns a table.
    h.Run("assert(r == nil or (type(r) == 'table' and next(r) == nil))");
  }
  // A method called without its object is a Lua error of the call.
  h.Run("function t(e) e.var('1') end");
  // `e.var` passes no object, so the call raises a Lua error and CallHook returns true.
  EXPECT_TRUE(h.Lua().CallHook("t"));
}

// The table's first element names the tag and its named keys become attributes; the extra `[2]`
// entry does not stop the tag from running.
TEST(LuaBridge, TagTakesATableOfAttributes) {
  CLuaHarness h(Files{{"main.iet",
                       "[lua]\n"
                       "function w(e)\n"
                       "  e:tag({'wait', time=500, [2]='ignored', flag=true})\n"
                       "  e:tag({'var', name='n', data=1.9})\n"
                       "  e:tag({'var', name='m', data=-2.5})\n"
                       "end\n"
                       "[/lua]\n"
                       "[calllua function=w][var name=after data=1]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(h.engine->State(), TimedWait);
  EXPECT_EQ(h.engine->Caret().waitUntil, h.engine->Now() + 500);
  // Numbers are cut toward zero before they are stored as text: 1.9 becomes "1" and -2.5 becomes
  // "-2".
  EXPECT_EQ(h.Var("n"), "1");
  EXPECT_EQ(h.Var("m"), "-2");
  // The [wait] puts the engine in TimedWait until 500 ms from now, so the [var] after calllua has
  // not run yet.
  EXPECT_EQ(h.Var("after"), "<absent>");
}

// getScriptStack lists the cursors from index 0, outermost first. The cursors count commands,
// labels included: main.iet's [call] is command 1, sub.iet's [call] is command 1, and its
// [calllua] is command 4, so the current cursor is at 5.
TEST(LuaBridge, ScriptStackInsideTwoCalls) {
  CLuaHarness h(
      Files{{"main.iet",
             "[lua]\n"
             "function s(e)\n"
             "  local st = e:getScriptStack()\n"
             "  local parts = {}\n"
             "  for i = 0, 2 do parts[#parts + 1] = st[i].file .. ':' .. st[i].index end\n"
             "  e:tag({'var', name='stack', data=table.concat(parts, ' ')})\n"
             "  e:tag({'var', name='more', data=tostring(st[3])})\n"
             "end\n"
             "[/lua]\n"
             "[call file=sub.iet label=one][stop]"},
            {"sub.iet", "*one\n[call label=two]\n[return]\n*two\n[calllua function=s]\n"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  // Each saved cursor points at the command after its call.
  EXPECT_EQ(h.Var("stack"), "main.iet:2 sub.iet:2 sub.iet:5");
  // There are only three entries, so index 3 is nil.
  EXPECT_EQ(h.Var("more"), "nil");
}

// Over four frames the failing hook runs only once and is logged only once, and its name is then
// cleared so it is not called again.
TEST(LuaBridge, AFailingFrameHookIsCalledOnceAndSwitchedOff) {
  CLuaHarness h(Files{{"main.iet",
                       "[lua]\n"
                       "calls = 0\n"
                       "function frame(e) calls = calls + 1; error('boom') end\n"
                       "function init(e) e:setEventHandler({onEnterFrame='frame'}) end\n"
                       "[/lua]\n"
                       "[calllua function=init][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frames(4);
  h.Run("assert(calls == 1)");
  EXPECT_EQ(h.Count("[Lua] OnEnterFrame -> frame(): main.iet:3: boom"), 1);
  EXPECT_EQ(h.engine->LuaHookNames().onEnterFrame, "");
}

// `a` never runs because onClickWait and onClickWaitIn set the same hook and the second call
// replaces it; `b` runs when the click wait begins and `out` when it ends; the unknown key `other`
// has no effect.
TEST(LuaBridge, ClickWaitHooksAndTheLaterNameWins) {
  CLuaHarness h(Files{{"main.iet",
                       "[lua]\n"
                       "seen = ''\n"
                       "function a(e) seen = seen .. 'a' end\n"
                       "function b(e) seen = seen .. 'b' end\n"
                       "function out(e) seen = seen .. 'o' end\n"
                       "function init(e)\n"
                       "  e:setEventHandler({onClickWait='a'})\n"
                       "  e:setEventHandler({onClickWaitIn='b', onClickWaitOut='out', other='x'})\n"
                       "end\n"
                       "[/lua]\n"
                       "[calllua function=init][@][stop]"}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  EXPECT_EQ(h.engine->State(), ClickWait);
  h.keys.triggered = {1};
  h.keys.down = {1};
  h.Frame();
  h.Run("assert(seen == 'bo', seen)");
  // Boot (and `reset`) clears the names; the Lua globals stay.
  ASSERT_FALSE(h.engine->Boot());
  EXPECT_EQ(h.engine->LuaHookNames().onClickWaitIn, "");
  h.Run("assert(seen == 'bo' and type(init) == 'function')");
}

}  // namespace
}  // namespace sorbeth::test
