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
#pragma once

#include <string>
#include <string_view>

#include "lua/LuaHost.h"
#include "script/ScriptBlock.h"

struct lua_State;

namespace sorbeth {

class CLua {
 public:
  // `host` must outlive the object.
  explicit CLua(ILuaHost& host);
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

 private:
  class CMethods;
  void Fail(const char* method);
  bool TakeError(int status);
  void PushSelf();

  std::string lastError_;
  lua_State* state_ = nullptr;
  ILuaHost& host_;
  int selfRef_ = 0;
};

}  // namespace sorbeth
