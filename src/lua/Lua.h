// The Lua 5.1 state of the engine and the object scripts reach the engine through.
//
// One CLua lives as long as the engine. Its state has every standard library open and knows the
// class "CLua": a userdata whose methods (debug, now, random, tag, var, getScriptStatus,
// setScriptStatus, getScriptStack, setScriptStack, getScriptBlock, setEventHandler, isPush,
// isDown, isDownEdge, isUpEdge, isDecide, getMousePoint) act on the engine through ILuaHost. No
// global refers to the object; it is the first argument of every function the engine calls.
//
// A method given an argument of the wrong type raises no Lua error: it stores its message as the
// last error text and returns nil (an empty table where it returns a table). Lua errors and C++
// exceptions never leave the bridge: every call runs protected and reports failure with true and
// the last error text.
//
// A script is bounded: every few thousand Lua instructions a count hook checks how long the
// outermost call has run and asks the host whether to stop (the window closes); the allocator
// refuses memory past a limit. Either stop is an ordinary Lua error of the running call, so the
// scenario goes on. A script stuck inside one C function (a pattern match, say) sees no hook;
// the application's watchdog covers that.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "lua/LuaHost.h"
#include "script/ScriptBlock.h"

struct lua_State;
struct lua_Debug;

namespace sorbeth {

// The bounds of one script run (the outermost call and everything it calls).
struct CLuaLimits {
  std::chrono::milliseconds runTime{10000};
  size_t memoryBytes = size_t{512} << 20;
  // ini.LuaTimeLimit (milliseconds) and ini.LuaMemoryLimit (bytes); values of 0 or less keep the
  // defaults.
  static CLuaLimits FromConfiguration();
};

class CLua {
 public:
  // Instructions between two looks of the count hook.
  static constexpr int kHookInstructions = 10000;

  // `host` must outlive the object.
  explicit CLua(ILuaHost& host, CLuaLimits limits = {});
  ~CLua();
  CLua(const CLua&) = delete;
  CLua& operator=(const CLua&) = delete;

  // Loads `text` as a chunk and runs it without arguments. `chunkName` names it in error messages
  // ("name:line: message"); `firstLine` is the line of the chunk's first byte in its file, so that
  // the lines in messages are those of the file. True on failure, with the last error text set.
  bool RunChunk(std::string_view text, const std::string& chunkName = "lua", int firstLine = 1);
  // Calls the global function `name` with the CLua object and, unless `attributes` is empty, a
  // table of the attributes (string keys, string values). Results are dropped. True on failure,
  // with the error message as the last error text.
  bool CallFunction(const std::string& name, const CScriptBlock::Attributes& attributes);
  bool CallHook(const std::string& name) { return CallFunction(name, {}); }

  const std::string& GetLastError() const { return lastError_; }
  // The raw state, for the bridge's own tests.
  lua_State* State() const { return state_; }
  // Bytes the state holds now.
  size_t MemoryUsed() const { return memoryUsed_; }

 private:
  class CMethods;
  class CRun;
  void Fail(const char* method);
  bool TakeError(int status);
  void PushSelf();
  static void* Allocate(void* self, void* block, size_t oldSize, size_t newSize);
  static void CountHook(lua_State* L, lua_Debug* ar);
  void Watch(lua_State* L);
  bool AskHost(const std::string& where);
  std::string ClosingText();

  std::string lastError_;
  lua_State* state_ = nullptr;
  ILuaHost& host_;
  int selfRef_ = 0;
  CLuaLimits limits_;
  size_t memoryUsed_ = 0;
  // Set while a script runs: limits apply only then, so that the bridge's own pushes between
  // calls never fail.
  int runDepth_ = 0;
  bool memoryRefused_ = false;
  bool collecting_ = false;  // giving back what a stopped script held: no limit
  std::string stopMessage_;  // why the running script is being stopped (game text)
  std::chrono::steady_clock::time_point runStart_;
  std::chrono::steady_clock::time_point lastWatch_;
};

}  // namespace sorbeth
