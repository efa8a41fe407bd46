/*
 * Loads scenario files on demand through the injected reader and parses each with a fresh
 * CSorbethParser and a newly read tag configuration. It then records label positions and runs and
 * empties the Lua blocks before caching the commands. LoadScript tries the name as given, then
 * with the extension, and Find, FindLabel and Files only read the two maps.
 */
#include "script/ScriptCache.h"

#include <algorithm>

#include "base/Log.h"

namespace sorbeth {

bool CScriptCache::LoadScript(std::string& file) {
  if (scripts_.count(file)) return false;
  std::string withExtension = file + kScriptExtension;
  if (scripts_.count(withExtension)) {
    file = withExtension;
    return false;
  }
  if (!reader_) return true;
  std::string bytes;
  // The reader returns true on failure, so the bare name is tried first, then the name with the
  // extension. That name replaces the caller's name, and failing both reports not found.
  if (reader_(file, bytes)) {
    if (reader_(withExtension, bytes)) return true;
    file = withExtension;
  }
  scripts_[file] = Parse(file, bytes);
  return false;
}

CScriptCache::Commands CScriptCache::Parse(const std::string& file, std::string_view text) {
  CSorbethParser parser(encoding_, LoadTagConfig());
  parser.Parse(text);
  Commands commands = parser.TakeRecords();
  IndexAndRunLua(file, commands);
  return commands;
}

TagConfig CScriptCache::LoadTagConfig() {
  if (!reader_ || !tagConfigLoader_) return nullptr;
  std::string bytes;
  if (reader_(kTagConfigFile, bytes)) return nullptr;
  return tagConfigLoader_(bytes, encoding_);
}

void CScriptCache::IndexAndRunLua(const std::string& file, Commands& commands) {
  // Taking the existing map keeps labels from an earlier load, and insert_or_assign lets a later
  // duplicate win: "*start" at commands 3 and 9 indexes 9.
  auto& labels = labels_[file];
  for (size_t i = 0; i < commands.size(); ++i) {
    CScriptBlock& command = commands[i];
    if (command.kind == CScriptBlock::Label) labels.insert_or_assign(command.name, uint32_t(i));
    if (command.kind != CScriptBlock::Tag || command.name != "lua") continue;
    // Lua blocks run once, when their file is loaded; executing the command later does nothing.
    const std::string& script = command.Get("script");
    // The command carries the line of its closing tag; the chunk starts as many lines earlier
    // as it has line feeds.
    const int firstLine =
        command.line - static_cast<int>(std::count(script.begin(), script.end(), '\n'));
    std::string error;
    // A true result means the chunk failed and its error is logged at the command's line. Without
    // a runner the chunk is skipped but still cleared.
    if (luaRunner_ && luaRunner_(script, file, firstLine, error))
      Log(1, "%s(%d): [Lua] %s", file, command.line, error);
    command.attributes["script"].clear();
  }
}

const CScriptCache::Commands* CScriptCache::Find(const std::string& file) const {
  auto it = scripts_.find(file);
  return it == scripts_.end() ? nullptr : &it->second;
}

std::optional<uint32_t> CScriptCache::FindLabel(const std::string& file,
                                                const std::string& label) const {
  auto fileIt = labels_.find(file);
  if (fileIt == labels_.end()) return std::nullopt;
  auto it = fileIt->second.find(label);
  if (it == fileIt->second.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> CScriptCache::Files() const {
  std::vector<std::string> files;
  files.reserve(scripts_.size());
  for (const auto& [name, commands] : scripts_) files.push_back(name);
  return files;
}

}  // namespace sorbeth
