/*
 * Holds the table of every system.ini key the engine knows, each with its store name, type and
 * default, and copies system.ini into the configuration store through that table. Both passes of
 * LoadConfiguration walk the same table, so adding an entry to kKeys is enough for the key to get
 * a default and to be read from the file.
 */
#include "app/Configuration.h"

namespace sorbeth {

namespace {

enum class KeyType { kInt, kBool, kString };

// One system.ini entry: its name in the file, its name in the store, its type and its default.
// Only the default field that matches the type is read.
struct ConfigurationKey {
  const char* file_key;
  const char* store_key;
  KeyType type;
  int int_default;  // also the boolean default (0 or 1)
  const char* string_default;
};

// Every store key begins with "ini.". Sizes are written as products, e.g. 64 * 1024 * 1024 =
// 67108864.
constexpr ConfigurationKey kKeys[] = {
    {"WIDTH", "ini.Width", KeyType::kInt, 800, ""},
    {"HEIGHT", "ini.Height", KeyType::kInt, 600, ""},
    {"SIDECUT", "ini.SideCut", KeyType::kBool, 0, ""},
    {"SIDE_PICTURE", "ini.SidePicture", KeyType::kString, 0, ""},
    {"SURFACE_CACHE_SIZE", "ini.SurfaceCacheSize", KeyType::kInt, 0, ""},
    {"BOOT", "ini.Boot", KeyType::kString, 0, "main.iet"},
    {"CHARSET", "ini.Charset", KeyType::kString, 0, "Shift_JIS"},
    {"DEBUG_MODE", "ini.DebugMode", KeyType::kInt, 0, ""},
    {"DEBUG_LEVEL", "ini.DebugLevel", KeyType::kInt, 0, ""},
    {"SCREEN_SAVER", "ini.ScreenSaver", KeyType::kBool, 0, ""},
    {"SCREEN_SAVER_TITLE", "ini.ScreenSaverTitle", KeyType::kString, 0, ""},
    {"SAVEPATH", "ini.SavePath", KeyType::kString, 0, ""},
    {"FRAMELESS", "ini.Frameless", KeyType::kBool, 0, ""},
    {"RESIZABLE", "ini.Resizable", KeyType::kBool, 0, ""},
    {"FIXED_ASPECT_RATIO", "ini.FixedAspectRatio", KeyType::kBool, 0, ""},
    {"FORCE_SOFTWARE_RENDER", "ini.ForceSoftwareRender", KeyType::kBool, 0, ""},
    {"RENDERER", "ini.Renderer", KeyType::kString, 0, ""},
    // Network limits and debug channels (not in the original file format; see net/NetSetup.h).
    {"HTTP_TIMEOUT", "ini.HttpTimeout", KeyType::kInt, 30, ""},
    {"HTTP_MAX_SIZE", "ini.HttpMaxSize", KeyType::kInt, 64 * 1024 * 1024, ""},
    {"HTTP_CA_FILE", "ini.HttpCaFile", KeyType::kString, 0, ""},
    {"DEBUG_SERVER_PORT", "ini.DebugServerPort", KeyType::kInt, 80, ""},
    {"DEBUG_LINK_NAME", "ini.DebugLinkName", KeyType::kString, 0, "Sorbeth_Debug"},
    // Bounds of the interpreter (see README.md).
    {"MAX_CALL_DEPTH", "ini.MaxCallDepth", KeyType::kInt, 10000, ""},
    {"VARIABLE_MAX_SIZE", "ini.VariableMaxSize", KeyType::kInt, 64 * 1024 * 1024, ""},
    {"LOG_MAX_SIZE", "ini.LogMaxSize", KeyType::kInt, 64 * 1024 * 1024, ""},
    // Bounds of one Lua script run (see lua/Lua.h).
    {"LUA_TIME_LIMIT", "ini.LuaTimeLimit", KeyType::kInt, 10000, ""},
    {"LUA_MEMORY_LIMIT", "ini.LuaMemoryLimit", KeyType::kInt, 512 * 1024 * 1024, ""},
};

}  // namespace

void LoadConfiguration(const CIni& ini, CDynamicVariables& store) {
  for (const ConfigurationKey& key : kKeys) {
    switch (key.type) {
      case KeyType::kInt:
        // First pass: every key gets its table default, so the store holds all the keys even when
        // system.ini is empty.
        store.SetInt(key.store_key, key.int_default);
        break;
      case KeyType::kBool:
        store.SetBool(key.store_key, key.int_default != 0);
        break;
      case KeyType::kString:
        store.SetString(key.store_key, key.string_default);
        break;
    }
  }
  const std::string section = kConfigurationSection;
  for (const ConfigurationKey& key : kKeys) {
    switch (key.type) {
      case KeyType::kInt:
        // The second pass gives the value just stored as the fallback, so an absent entry leaves
        // the default in place.
        store.SetInt(key.store_key,
                     ini.ReadInt(section, key.file_key, store.GetInt(key.store_key)));
        break;
      case KeyType::kBool:
        store.SetBool(key.store_key,
                      ini.ReadBool(section, key.file_key, store.GetBool(key.store_key)));
        break;
      case KeyType::kString:
        store.SetString(key.store_key,
                        ini.ReadString(section, key.file_key, store.GetString(key.store_key)));
        break;
    }
  }
}

void LoadConfiguration(std::string_view system_ini, CDynamicVariables& store) {
  CIni ini;
  // The file is always parsed as Shift_JIS, whatever its own CHARSET entry says.
  ini.Parse(system_ini, kShiftJis);
  LoadConfiguration(ini, store);
}

}  // namespace sorbeth
