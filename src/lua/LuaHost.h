// What the Lua bridge asks of the engine. The bridge sits below the engine in the layer order, so
// it sees the interpreter only through this interface; the Lua module implements it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/TextEncoding.h"
#include "script/ScriptBlock.h"

namespace sorbeth {

// One entry of the interpreter's call stack as Lua sees it.
struct CScriptPosition {
  std::string file;
  uint32_t index = 0;
};

// The engine events a Lua function can be bound to with `setEventHandler`.
enum class LuaHook { kEnterFrame, kClickWaitIn, kClickWaitOut };

// The key questions of the input sampler, under the names Lua knows them by.
enum class LuaKeyQuery {
  kPush,      // pressed in this frame, or repeating after the long-press time
  kDown,      // held
  kDownEdge,  // pressed in this frame
  kUpEdge,    // released in this frame
};

class ILuaHost {
 public:
  virtual ~ILuaHost() = default;
  // The encoding of game text; the bridge's own messages are given to scripts in it.
  virtual TextEncoding Encoding() = 0;
  // A line of the debug log at level 0 (the text is game text).
  virtual void Debug(const std::string& text) = 0;
  // The engine's frame clock in milliseconds.
  virtual uint32_t Now() = 0;
  // A draw of the engine's random generator, 0 to 65535.
  virtual int Random() = 0;
  // Executes one command as a scenario line would (not replaying); its result is not needed.
  virtual void ExecuteTag(CScriptBlock command) = 0;
  // The text of an expression of the variable store ("" when it fails).
  virtual std::string Evaluate(const std::string& expression) = 0;
  virtual int GetScriptStatus() = 0;
  // Writes the state field of the cursor as it is (the previous state keeps the old value),
  // without the side effects of a state change.
  virtual void SetScriptStatus(int state) = 0;
  // The saved cursors of the call stack from the bottom, then the current cursor.
  virtual std::vector<CScriptPosition> GetScriptStack() = 0;
  // Moves the current cursor; a null argument leaves that part alone. No file is loaded.
  virtual void SetScriptPosition(const std::string* file, const uint32_t* index) = 0;
  // The command at `index` of the cached file `file`, or null.
  virtual const CScriptBlock* FindScriptBlock(const std::string& file, int64_t index) = 0;
  // Binds `hook` to the global Lua function `function` (empty: no hook).
  virtual void SetHook(LuaHook hook, const std::string& function) = 0;
  virtual bool QueryKey(LuaKeyQuery query, int key) = 0;
  // The pointer in logical screen pixels.
  virtual void GetMousePoint(int& x, int& y) = 0;
  // Asked when a script starts and now and then while it runs; `where` is its "chunk:line" (game
  // text). True when it must stop at once because the game is closing.
  virtual bool WatchScript(const std::string& where) = 0;
  // The outermost script returned.
  virtual void ScriptEnded() = 0;
};

}  // namespace sorbeth
