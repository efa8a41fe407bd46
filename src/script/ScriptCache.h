// The scenario files loaded so far: each file's command list and its label index. Files are
// loaded once and kept; only an explicit reload of everything (ClearScripts) drops them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/TextCodec.h"
#include "script/ScriptBlock.h"
#include "script/SorbethParser.h"

namespace sorbeth {

class CScriptCache {
 public:
  using Commands = std::vector<CScriptBlock>;
  // Reads the game file `name` whole into `bytes`; returns true when it cannot be opened or read.
  using FileReader = std::function<bool(const std::string& name, std::string& bytes)>;
  // Builds the tag configuration from the bytes of tag.ini.
  using TagConfigLoader = std::function<TagConfig(const std::string& bytes, TextEncoding encoding)>;
  // Runs a Lua chunk of `file` whose first byte is on line `firstLine`; returns true on failure
  // with the Lua error text in `error`.
  using LuaRunner = std::function<bool(const std::string& chunk, const std::string& file,
                                       int firstLine, std::string& error)>;

  // Name of the tag configuration file, read again for every scenario file that is loaded.
  static constexpr const char* kTagConfigFile = "tag.ini";
  static constexpr const char* kScriptExtension = ".iet";

  CScriptCache() = default;
  explicit CScriptCache(FileReader reader) : reader_(std::move(reader)) {}

  void SetReader(FileReader reader) { reader_ = std::move(reader); }
  void SetTagConfigLoader(TagConfigLoader loader) { tagConfigLoader_ = std::move(loader); }
  void SetLuaRunner(LuaRunner runner) { luaRunner_ = std::move(runner); }
  // The encoding scenario files are written in (set at boot).
  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
  TextEncoding Encoding() const { return encoding_; }

  // Makes `file` available, parsing it when it is not cached yet. `file` is replaced by the name
  // it was found under (with ".iet" appended when only that name exists). Returns true when the
  // file cannot be found.
  bool LoadScript(std::string& file);

  // The commands of a loaded file, or nullptr.
  const Commands* Find(const std::string& file) const;
  // The index of the label's command in a loaded file (the name as written after "*").
  std::optional<uint32_t> FindLabel(const std::string& file, const std::string& label) const;

  // Drops every cached command list. Label indexes stay: loading a file again overwrites the
  // labels it still has.
  void ClearScripts() { scripts_.clear(); }
  // The names of the cached files.
  std::vector<std::string> Files() const;

  // Parses `text` as the scenario `file` with the current settings: the commands, after their
  // Lua blocks have run. The tag configuration is read anew.
  Commands Parse(const std::string& file, std::string_view text);

 private:
  TagConfig LoadTagConfig();
  void IndexAndRunLua(const std::string& file, Commands& commands);

  FileReader reader_;
  TagConfigLoader tagConfigLoader_;
  LuaRunner luaRunner_;
  TextEncoding encoding_ = kShiftJis;
  std::unordered_map<std::string, Commands> scripts_;
  std::unordered_map<std::string, std::unordered_map<std::string, uint32_t>> labels_;
};

}  // namespace sorbeth
