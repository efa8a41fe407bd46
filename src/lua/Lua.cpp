#include "lua/Lua.h"

// Debian's lua5.1-c++ is Lua built as C++: its headers declare the API extern "C" themselves, and
// a Lua error is a C++ throw that unwinds our destructors. Lua throws a pointer, not a
// std::exception, so the `catch (const std::exception&)` below never swallows a Lua error.
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "base/DynamicVariables.h"
#include "base/TextCodec.h"

namespace sorbeth {

namespace {

constexpr const char* kClassName = "CLua";

// A Lua number as Lua 5.1 on this machine turns it into an integer (truncation into 64 bits, of
// which the low 32 are kept); values no 64-bit integer holds give what the processor gives, 0.
int32_t LuaNumberToInt(lua_Number number) {
  if (!(number > -9223372036854775808.0 && number < 9223372036854775808.0)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(number)));
}

bool IsString(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TSTRING;
}
bool IsNumber(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TNUMBER;
}
std::string ToString(lua_State* L, int index) {
  size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  return text ? std::string(text, length) : std::string();
}

void SetField(lua_State* L, const char* key, const std::string& value) {
  lua_pushlstring(L, value.data(), value.size());
  lua_setfield(L, -2, key);
}
void SetField(lua_State* L, const char* key, lua_Number value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}

// The host is asked at most this often while a script runs: asking may poll the window.
constexpr std::chrono::milliseconds kWatchInterval{10};
// The smallest memory limit taken: the state and its libraries need some to exist at all.
constexpr size_t kMinimumMemoryBytes = size_t{1} << 20;

// "chunk:line" of the Lua function running at the top of `L`'s stack.
std::string RunningPosition(lua_State* L) {
  lua_Debug ar;
  if (!lua_getstack(L, 0, &ar) || !lua_getinfo(L, "Sl", &ar)) return "?";
  return std::string(ar.short_src) + ":" + std::to_string(ar.currentline);
}

// As luaL_newstate's: an error outside any protected call has nowhere to go.
int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  std::fprintf(stderr, "sorbeth: unprotected error in call to Lua API (%s)\n",
               message ? message : "?");
  return 0;
}

}  // namespace

CLuaLimits CLuaLimits::FromConfiguration() {
  const CDynamicVariables& config = CDynamicVariables::Instance();
  CLuaLimits limits;
  const int milliseconds = config.GetInt("ini.LuaTimeLimit");
  if (milliseconds > 0) limits.runTime = std::chrono::milliseconds(milliseconds);
  const int bytes = config.GetInt("ini.LuaMemoryLimit");
  if (bytes > 0) limits.memoryBytes = static_cast<size_t>(bytes);
  return limits;
}

// One script run: the outermost one starts the clock and clears the stop; when it ends, the hook
// is reset, memory refused during the run is given back, and the host hears that no script runs.
class CLua::CRun {
 public:
  CRun(CLua& lua, const std::string& where) : lua_(lua) {
    if (lua_.runDepth_++ == 0) {
      lua_.runStart_ = lua_.lastWatch_ = std::chrono::steady_clock::now();
      lua_.stopMessage_.clear();
      lua_.memoryRefused_ = false;
    }
    // A script started while the game closes runs until the hook's next look, then stops.
    if (lua_.AskHost(where)) lua_.stopMessage_ = lua_.ClosingText();
  }
  ~CRun() {
    if (lua_.runDepth_ == 1) {
      lua_sethook(lua_.state_, CountHook, LUA_MASKCOUNT, kHookInstructions);
      // Garbage left by a script stopped at the memory limit would make the next one fail at
      // once. Collecting may run finalizers (Lua code), so it runs protected.
      if (lua_.memoryRefused_) {
        // The call itself needs a little memory, and the state is at its limit.
        lua_.collecting_ = true;
        lua_cpcall(
            lua_.state_,
            [](lua_State* L) {
              lua_gc(L, LUA_GCCOLLECT, 0);
              return 0;
            },
            nullptr);
        lua_.collecting_ = false;
      }
      lua_.host_.ScriptEnded();
    }
    --lua_.runDepth_;
  }
  CRun(const CRun&) = delete;
  CRun& operator=(const CRun&) = delete;

 private:
  CLua& lua_;
};

// The methods of "CLua". Each is a lua_CFunction reached through Call, which finds the object,
// keeps C++ exceptions inside, and turns one into a Lua error of the running call.
class CLua::CMethods {
 public:
  using Method = int (*)(CLua& lua, lua_State* L);

  template <Method M>
  static int Call(lua_State* L) {
    CLua* lua = Self(L);
    if (!lua) return luaL_error(L, "CLua method called without its object (use ':')");
    std::string failure;
    try {
      return M(*lua, L);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    return luaL_error(L, "%s", failure.c_str());
  }

  static CLua* Self(lua_State* L) {
    void* data = lua_touserdata(L, 1);
    if (!data || !lua_getmetatable(L, 1)) return nullptr;
    luaL_getmetatable(L, kClassName);
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same ? *static_cast<CLua**>(data) : nullptr;
  }

  static int Debug(CLua& lua, lua_State* L) {
    if (!IsString(L, 2)) return Wrong(lua, "debug");
    lua.host_.Debug(ToString(L, 2));
    return 0;
  }

  static int Now(CLua& lua, lua_State* L) {
    lua_pushnumber(L, lua.host_.Now());
    return 1;
  }

  static int Random(CLua& lua, lua_State* L) {
    lua_pushnumber(L, lua.host_.Random());
    return 1;
  }

  static int Tag(CLua& lua, lua_State* L) {
    CScriptBlock command(CScriptBlock::Tag, 0, std::string());
    if (IsString(L, 2)) {
      command.name = ToString(L, 2);
    } else if (lua_istable(L, 2)) {
      lua_rawgeti(L, 2, 1);
      const bool named = IsString(L, -1);
      command.name = ToString(L, -1);
      lua_pop(L, 1);
      if (!named) return Wrong(lua, "tag");
      lua_pushnil(L);
      while (lua_next(L, 2)) {
        // The key is only read by type; converting it in place would confuse lua_next.
        if (IsString(L, -2)) {
          if (IsString(L, -1)) {
            command.attributes[ToString(L, -2)] = ToString(L, -1);
          } else if (IsNumber(L, -1)) {
            command.attributes[ToString(L, -2)] =
                std::to_string(LuaNumberToInt(lua_tonumber(L, -1)));
          }
        }
        lua_pop(L, 1);
      }
    } else {
      return Wrong(lua, "tag");
    }
    lua.host_.ExecuteTag(std::move(command));
    return 0;
  }

  static int Var(CLua& lua, lua_State* L) {
    if (!IsString(L, 2)) return Wrong(lua, "var");
    const std::string value = lua.host_.Evaluate(ToString(L, 2));
    lua_pushlstring(L, value.data(), value.size());
    return 1;
  }

  static int GetScriptStatus(CLua& lua, lua_State* L) {
    lua_pushnumber(L, lua.host_.GetScriptStatus());
    return 1;
  }

  static int SetScriptStatus(CLua& lua, lua_State* L) {
    if (!IsNumber(L, 2)) return Wrong(lua, "setScriptStatus");
    lua.host_.SetScriptStatus(LuaNumberToInt(lua_tonumber(L, 2)));
    return 0;
  }

  static int GetScriptStack(CLua& lua, lua_State* L) {
    const std::vector<CScriptPosition> stack = lua.host_.GetScriptStack();
    lua_createtable(L, 0, static_cast<int>(stack.size()));
    for (size_t i = 0; i < stack.size(); ++i) {
      lua_createtable(L, 0, 2);
      SetField(L, "file", stack[i].file);
      SetField(L, "index", static_cast<lua_Number>(stack[i].index));
      lua_rawseti(L, -2, static_cast<int>(i));
    }
    return 1;
  }

  static int SetScriptStack(CLua& lua, lua_State* L) {
    if (!lua_istable(L, 2)) return Wrong(lua, "setScriptStack");
    std::string file;
    uint32_t index = 0;
    lua_getfield(L, 2, "file");
    const bool hasFile = IsString(L, -1);
    if (hasFile) file = ToString(L, -1);
    lua_getfield(L, 2, "index");
    const bool hasIndex = IsNumber(L, -1);
    if (hasIndex) index = static_cast<uint32_t>(LuaNumberToInt(lua_tonumber(L, -1)));
    lua_pop(L, 2);
    lua.host_.SetScriptPosition(hasFile ? &file : nullptr, hasIndex ? &index : nullptr);
    return 0;
  }

  static int GetScriptBlock(CLua& lua, lua_State* L) {
    if (!lua_istable(L, 2)) return WrongTable(lua, L, "getScriptBlock", "");
    lua_getfield(L, 2, "file");
    lua_getfield(L, 2, "index");
    const bool valid = IsString(L, -2) && IsNumber(L, -1);
    const std::string file = ToString(L, -2);
    const lua_Number number = lua_tonumber(L, -1);
    // Anything that is no command index (negative, huge, not a number) finds no command.
    const int64_t index = number >= 0 && number < 4294967296.0 ? static_cast<int64_t>(number) : -1;
    lua_pop(L, 2);
    if (!valid) return WrongTable(lua, L, "getScriptBlock", "");
    const CScriptBlock* block = lua.host_.FindScriptBlock(file, index);
    if (!block) {
      return WrongTable(lua, L, "getScriptBlock", "指定されたブロックは見つかりません。");
    }
    lua_createtable(L, 0, 4);
    SetField(L, "type", static_cast<lua_Number>(block->kind));
    SetField(L, "line", static_cast<lua_Number>(block->line));
    SetField(L, "command", block->name);
    lua_createtable(L, 0, static_cast<int>(block->attributes.size()));
    for (const auto& [name, value] : block->attributes) SetField(L, name.c_str(), value);
    lua_setfield(L, -2, "parameter");
    return 1;
  }

  static int SetEventHandler(CLua& lua, lua_State* L) {
    if (!lua_istable(L, 2)) return Wrong(lua, "setEventHandler");
    lua_pushnil(L);
    while (lua_next(L, 2)) {
      if (IsString(L, -2) && IsString(L, -1)) {
        const std::string key = ToString(L, -2);
        const std::string function = ToString(L, -1);
        if (key == "onEnterFrame") {
          lua.host_.SetHook(LuaHook::kEnterFrame, function);
        } else if (key == "onClickWait" || key == "onClickWaitIn") {
          lua.host_.SetHook(LuaHook::kClickWaitIn, function);
        } else if (key == "onClickWaitOut") {
          lua.host_.SetHook(LuaHook::kClickWaitOut, function);
        }
      }
      lua_pop(L, 1);
    }
    return 0;
  }

  template <LuaKeyQuery Q>
  static int Key(CLua& lua, lua_State* L) {
    if (!IsNumber(L, 2)) return Wrong(lua, KeyMethodName(Q));
    lua_pushboolean(L, lua.host_.QueryKey(Q, LuaNumberToInt(lua_tonumber(L, 2))));
    return 1;
  }
  // isDecide asks what isDownEdge asks, under its own name in the message.
  static int IsDecide(CLua& lua, lua_State* L) {
    if (!IsNumber(L, 2)) return Wrong(lua, "isDecide");
    return Key<LuaKeyQuery::kDownEdge>(lua, L);
  }

  static int GetMousePoint(CLua& lua, lua_State* L) {
    int x = 0, y = 0;
    lua.host_.GetMousePoint(x, y);
    lua_createtable(L, 0, 2);
    SetField(L, "x", static_cast<lua_Number>(x));
    SetField(L, "y", static_cast<lua_Number>(y));
    return 1;
  }

  static void Register(lua_State* L) {
    static const luaL_Reg kMethods[] = {
        {"debug", Call<Debug>},
        {"now", Call<Now>},
        {"random", Call<Random>},
        {"tag", Call<Tag>},
        {"var", Call<Var>},
        {"getScriptStatus", Call<GetScriptStatus>},
        {"setScriptStatus", Call<SetScriptStatus>},
        {"getScriptStack", Call<GetScriptStack>},
        {"setScriptStack", Call<SetScriptStack>},
        {"getScriptBlock", Call<GetScriptBlock>},
        {"setEventHandler", Call<SetEventHandler>},
        {"isPush", Call<Key<LuaKeyQuery::kPush>>},
        {"isDown", Call<Key<LuaKeyQuery::kDown>>},
        {"isDownEdge", Call<Key<LuaKeyQuery::kDownEdge>>},
        {"isUpEdge", Call<Key<LuaKeyQuery::kUpEdge>>},
        {"isDecide", Call<IsDecide>},
        {"getMousePoint", Call<GetMousePoint>},
        {nullptr, nullptr},
    };
    luaL_newmetatable(L, kClassName);
    lua_newtable(L);
    luaL_register(L, nullptr, kMethods);
    lua_setfield(L, -2, "__index");
    // Scripts may not swap the object's methods.
    lua_pushstring(L, kClassName);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
  }

 private:
  static const char* KeyMethodName(LuaKeyQuery query) {
    switch (query) {
      case LuaKeyQuery::kPush:
        return "isPush";
      case LuaKeyQuery::kDown:
        return "isDown";
      case LuaKeyQuery::kDownEdge:
        return "isDownEdge";
      case LuaKeyQuery::kUpEdge:
        return "isUpEdge";
    }
    return "";
  }

  static int Wrong(CLua& lua, const char* method) {
    lua.Fail(method);
    return 0;
  }
  static int WrongTable(CLua& lua, lua_State* L, const char* method, const char* detail) {
    lua.Fail(method);
    lua.lastError_ += Utf8ToGameText(detail, lua.host_.Encoding());
    lua_newtable(L);
    return 1;
  }
};

CLua::CLua(ILuaHost& host, CLuaLimits limits) : host_(host), limits_(limits) {
  if (limits_.memoryBytes < kMinimumMemoryBytes) limits_.memoryBytes = kMinimumMemoryBytes;
  state_ = lua_newstate(Allocate, this);
  if (!state_) throw std::bad_alloc();
  lua_atpanic(state_, Panic);
  // Coroutines inherit the hook of the thread that makes them.
  lua_sethook(state_, CountHook, LUA_MASKCOUNT, kHookInstructions);
  luaL_openlibs(state_);
  CMethods::Register(state_);
  // The one object of the class, kept in the registry and handed to every call.
  auto** data = static_cast<CLua**>(lua_newuserdata(state_, sizeof(CLua*)));
  *data = this;
  luaL_getmetatable(state_, kClassName);
  lua_setmetatable(state_, -2);
  selfRef_ = luaL_ref(state_, LUA_REGISTRYINDEX);
}

CLua::~CLua() {
  if (state_) lua_close(state_);
}

void CLua::Fail(const char* method) {
  lastError_ =
      Utf8ToGameText(std::string("Lua: ") + method + "メソャhの引数が不正です。", host_.Encoding());
}

void CLua::PushSelf() {
  lua_rawgeti(state_, LUA_REGISTRYINDEX, selfRef_);
}

void* CLua::Allocate(void* self, void* block, size_t oldSize, size_t newSize) {
  CLua& lua = *static_cast<CLua*>(self);
  if (newSize == 0) {
    std::free(block);
    lua.memoryUsed_ -= oldSize;
    return nullptr;
  }
  // Only growth is refused (Lua requires shrinking to succeed), and only while a script runs.
  if (newSize > oldSize && lua.runDepth_ > 0 && !lua.collecting_ &&
      lua.memoryUsed_ - oldSize + newSize > lua.limits_.memoryBytes) {
    lua.memoryRefused_ = true;
    return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  if (!grown) return nullptr;
  lua.memoryUsed_ = lua.memoryUsed_ - oldSize + newSize;
  return grown;
}

void CLua::CountHook(lua_State* L, lua_Debug*) {
  void* self = nullptr;
  lua_getallocf(L, &self);
  static_cast<CLua*>(self)->Watch(L);
}

void CLua::Watch(lua_State* L) {
  if (runDepth_ > 0 && stopMessage_.empty()) {
    const auto now = std::chrono::steady_clock::now();
    if (now - runStart_ >= limits_.runTime) {
      stopMessage_ = Utf8ToGameText("Luaの実行が上限の" + std::to_string(limits_.runTime.count()) +
                                        "ミリ秒を超えたため中断しました。",
                                    host_.Encoding());
    } else if (now - lastWatch_ >= kWatchInterval) {
      lastWatch_ = now;
      if (AskHost(RunningPosition(L))) stopMessage_ = ClosingText();
    }
  }
  if (runDepth_ == 0 || stopMessage_.empty()) {
    // A coroutine stopped by an earlier run may still look at every instruction.
    if (lua_gethookcount(L) != kHookInstructions) {
      lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookInstructions);
    }
    return;
  }
  // From now on every instruction raises the error, so that a pcall inside the script cannot
  // catch it and carry on: the next instruction outside that pcall fails again.
  lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
  const std::string message = RunningPosition(L) + ": " + stopMessage_;
  lua_pushlstring(L, message.data(), message.size());
  lua_error(L);
}

bool CLua::AskHost(const std::string& where) {
  try {
    return host_.WatchScript(where);
  } catch (const std::exception&) {
    return false;
  }
}

std::string CLua::ClosingText() {
  return Utf8ToGameText("ゲームが終了するためLuaの実行を中断しました。", host_.Encoding());
}

bool CLua::TakeError(int status) {
  if (status == 0) return false;
  if (status == LUA_ERRMEM && memoryRefused_) {
    lastError_ =
        Utf8ToGameText("Luaのメモリー使用量が上限の" + std::to_string(limits_.memoryBytes) +
                           "バイトを超えたため中断しました。",
                       host_.Encoding());
  } else if (lua_isstring(state_, -1)) {
    lastError_ = ToString(state_, -1);
  } else if (status == LUA_ERRMEM) {
    lastError_ = "not enough memory";
  } else {
    lastError_ = std::string("(error object is a ") + luaL_typename(state_, -1) + " value)";
  }
  return true;
}

bool CLua::RunChunk(std::string_view text, const std::string& chunkName, int firstLine) {
  const int top = lua_gettop(state_);
  // Leading line feeds shift Lua's line count to the file's lines, without touching the code.
  std::string chunk(firstLine > 1 ? static_cast<size_t>(firstLine - 1) : 0, '\n');
  chunk.append(text);
  const std::string name = "=" + chunkName;
  CRun run(*this, chunkName + ":" + std::to_string(firstLine));
  int status = luaL_loadbuffer(state_, chunk.data(), chunk.size(), name.c_str());
  if (status == 0) status = lua_pcall(state_, 0, 0, 0);
  const bool failed = TakeError(status);
  lua_settop(state_, top);
  return failed;
}

bool CLua::CallFunction(const std::string& name, const CScriptBlock::Attributes& attributes) {
  const int top = lua_gettop(state_);
  lua_getfield(state_, LUA_GLOBALSINDEX, name.c_str());
  // Where the function was defined names the script until the hook sees a line inside it.
  std::string where = name;
  if (lua_isfunction(state_, -1)) {
    lua_Debug ar;
    lua_pushvalue(state_, -1);
    if (lua_getinfo(state_, ">S", &ar)) {
      where = std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
    }
  }
  PushSelf();
  int arguments = 1;
  if (!attributes.empty()) {
    lua_createtable(state_, 0, static_cast<int>(attributes.size()));
    for (const auto& [key, value] : attributes) {
      lua_pushlstring(state_, key.data(), key.size());
      lua_pushlstring(state_, value.data(), value.size());
      lua_rawset(state_, -3);
    }
    arguments = 2;
  }
  CRun run(*this, where);
  const bool failed = TakeError(lua_pcall(state_, arguments, 0, 0));
  lua_settop(state_, top);
  return failed;
}

}  // namespace sorbeth
