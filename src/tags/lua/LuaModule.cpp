/*
 * Connects the Lua state to the engine. RegisterTags stores the engine, creates the Lua state with
 * this module as its host, installs the runner for Lua chunks and registers calllua and
 * callnative. After that, the remaining methods answer the host's questions by forwarding them to
 * the engine or the input. Every host method reads engine_, so RegisterTags must run before the
 * Lua state can call back.
 */
#include "tags/lua/LuaModule.h"

#include "base/Log.h"
#include "engine/Sorbeth.h"
#include "lua/NativeModule.h"
#include "platform/Input.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

// The runner captures this, so it is removed from the script cache before the module goes away.
CLuaModule::~CLuaModule() {
  if (engine_) engine_->Scripts().SetLuaRunner(nullptr);
}

void CLuaModule::RegisterTags(CSorbeth& engine) {
  engine_ = &engine;
  lua_ = std::make_unique<CLua>(*this, CLuaLimits::FromConfiguration());
  engine.Scripts().SetLuaRunner(
      [this](const std::string& chunk, const std::string& file, int firstLine, std::string& error) {
        if (!lua_->RunChunk(chunk, file, firstLine)) return false;
        error = lua_->GetLastError();
        return true;
      });
  CTagRegistry& registry = engine.Registry();
  registry.Register("calllua", [this](CScriptBlock& command, bool replaying) {
    return CallLua(command, replaying);
  });
  registry.Register("callnative", [this](CScriptBlock& command, bool replaying) {
    return CallNative(command, replaying);
  });
}

bool CLuaModule::CallLua(CScriptBlock& command, bool) {
  // CallFunction returns true on failure; the error goes to the log and the script goes on.
  if (lua_->CallFunction(command.Get("function"), command.attributes)) {
    engine_->LogAt(1, command, "[Lua] %s", lua_->GetLastError());
  }
  return false;
}

bool CLuaModule::CallNative(CScriptBlock& command, bool) {
  std::string path, answer;
  const std::string& module = command.Get("module");
  const NativeModuleLookup lookup =
      ResolveNativeModule(engine_->Setup().gameDataPath, module, path);
  if (lookup == NativeModuleLookup::kFound) {
    answer = CallNativeModule(path, command.Get("method"), command.Get("param"));
  } else if (lookup == NativeModuleLookup::kRefused) {
    // Only a library of the game itself may run; anything else is refused, not searched for.
    engine_->LogAt(1, command,
                   "[%s module=\"%s\"] ゲームフォルダーの外のモジュールは呼び出せません。",
                   command.name, module);
  }
  // The result variable is written in every case, with an empty answer when the module is refused
  // or not found.
  engine_->Variables().SetString(command.Get("result"), answer);
  return false;
}

bool CLuaModule::Call(const std::string& name, std::string& error) {
  // Follows the same convention as the runner: true, with the error text, when the hook fails.
  if (!lua_->CallHook(name)) return false;
  error = lua_->GetLastError();
  return true;
}

TextEncoding CLuaModule::Encoding() {
  return engine_->Encoding();
}

void CLuaModule::Debug(const std::string& text) {
  Log(0, "Lua: %s", text);
}

uint32_t CLuaModule::Now() {
  return engine_->Now();
}

int CLuaModule::Random() {
  return engine_->NextRandom();
}

void CLuaModule::ExecuteTag(CScriptBlock command) {
  engine_->Execute(std::move(command), false);
}

std::string CLuaModule::Evaluate(const std::string& expression) {
  return engine_->Variables().EvaluateToString(expression);
}

int CLuaModule::GetScriptStatus() {
  return engine_->State();
}

void CLuaModule::SetScriptStatus(int state) {
  engine_->Caret().SetState(state);
}

std::vector<CScriptPosition> CLuaModule::GetScriptStack() {
  std::vector<CScriptPosition> stack;
  // The saved callers come first and the current caret last.
  for (const CCaret& saved : engine_->CallStack()) stack.push_back({saved.file, saved.index});
  stack.push_back({engine_->Caret().file, engine_->Caret().index});
  return stack;
}

void CLuaModule::SetScriptPosition(const std::string* file, const uint32_t* index) {
  if (file) engine_->Caret().file = *file;
  if (index) engine_->Caret().index = *index;
}

const CScriptBlock* CLuaModule::FindScriptBlock(const std::string& file, int64_t index) {
  const CScriptCache::Commands* commands = engine_->Scripts().Find(file);
  // An index outside the file's commands, such as index 5 of 5 commands, or a file not in the
  // cache gives null.
  if (!commands || index < 0 || static_cast<uint64_t>(index) >= commands->size()) return nullptr;
  return &(*commands)[static_cast<size_t>(index)];
}

void CLuaModule::SetHook(LuaHook hook, const std::string& function) {
  CLuaHookNames& names = engine_->LuaHookNames();
  switch (hook) {
    case LuaHook::kEnterFrame:
      names.onEnterFrame = function;
      break;
    case LuaHook::kClickWaitIn:
      names.onClickWaitIn = function;
      break;
    case LuaHook::kClickWaitOut:
      names.onClickWaitOut = function;
      break;
  }
}

bool CLuaModule::QueryKey(LuaKeyQuery query, int key) {
  if (input_) {
    switch (query) {
      case LuaKeyQuery::kPush:
        return input_->IsTriggeredOrRepeating(key);
      case LuaKeyQuery::kDown:
        return input_->IsDown(key);
      case LuaKeyQuery::kDownEdge:
        return input_->IsTriggered(key);
      case LuaKeyQuery::kUpEdge:
        return input_->IsReleased(key);
    }
    return false;
  }
  // Without an input, push and the down edge both mean triggered, and an up edge is never
  // reported.
  IKeyStates* keys = engine_->Find<IKeyStates>();
  if (!keys) return false;
  switch (query) {
    case LuaKeyQuery::kPush:
    case LuaKeyQuery::kDownEdge:
      return keys->IsTriggered(key);
    case LuaKeyQuery::kDown:
      return keys->IsDown(key);
    case LuaKeyQuery::kUpEdge:
      return false;
  }
  return false;
}

void CLuaModule::GetMousePoint(int& x, int& y) {
  // Without an input the pointer stays at 0, 0.
  x = y = 0;
  if (!input_) return;
  const PixelPoint point = input_->LogicalPointer();
  x = point.x;
  y = point.y;
}

bool CLuaModule::WatchScript(const std::string& where) {
  return engine_->WatchScript(where);
}

void CLuaModule::ScriptEnded() {
  engine_->WatchScript(std::string());
}

}  // namespace sorbeth
