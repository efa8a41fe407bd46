// The Lua bridge as an engine module: it owns the Lua state (kept across `reset`; only the hook
// names start over, and those live in the engine), runs the Lua blocks of scenario files as they
// are loaded (within the limits of ini.LuaTimeLimit and ini.LuaMemoryLimit), calls the frame and
// click-wait hooks for the state machine, registers `calllua` and `callnative`, and answers the
// bridge's questions about the interpreter.
#pragma once

#include <memory>

#include "engine/EngineModule.h"
#include "engine/EngineQueries.h"
#include "lua/Lua.h"
#include "lua/LuaHost.h"

namespace sorbeth {

class CInput;

class CLuaModule : public IEngineModule, public ILuaHooks, public ILuaHost {
 public:
  // `input` answers the key and pointer questions of scripts and must outlive the module; without
  // it the engine's key states answer (held and pressed only) and the pointer is at 0, 0.
  explicit CLuaModule(CInput* input = nullptr) : input_(input) {}
  ~CLuaModule() override;

  CLua& Lua() { return *lua_; }

  void RegisterTags(CSorbeth& engine) override;

  // ILuaHooks
  bool Call(const std::string& name, std::string& error) override;

  // ILuaHost
  TextEncoding Encoding() override;
  void Debug(const std::string& text) override;
  uint32_t Now() override;
  int Random() override;
  void ExecuteTag(CScriptBlock command) override;
  std::string Evaluate(const std::string& expression) override;
  int GetScriptStatus() override;
  void SetScriptStatus(int state) override;
  std::vector<CScriptPosition> GetScriptStack() override;
  void SetScriptPosition(const std::string* file, const uint32_t* index) override;
  const CScriptBlock* FindScriptBlock(const std::string& file, int64_t index) override;
  void SetHook(LuaHook hook, const std::string& function) override;
  bool QueryKey(LuaKeyQuery query, int key) override;
  void GetMousePoint(int& x, int& y) override;
  bool WatchScript(const std::string& where) override;
  void ScriptEnded() override;

 private:
  bool CallLua(CScriptBlock& command, bool replaying);
  bool CallNative(CScriptBlock& command, bool replaying);

  CInput* input_;
  CSorbeth* engine_ = nullptr;
  std::unique_ptr<CLua> lua_;
};

}  // namespace sorbeth
