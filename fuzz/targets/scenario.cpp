// The scenario parser with its tag configuration. The first byte picks the encoding (even:
// Shift_JIS, odd: UTF-8); then comes the text of tag.ini, the line "#scenario", and the scenario.
// Without that line the rest is all scenario and the game has no tag.ini.
#include "FuzzInput.h"
#include "script/ScriptCache.h"
#include "script/SorbethParser.h"

using namespace sorbeth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TextEncoding encoding = data[0] % 2 == 0 ? kShiftJis : kUtf8;
  const std::vector<std::string_view> pieces =
      fuzz::SplitInput(fuzz::AsText(data + 1, size - 1), "\n#scenario\n", 2);
  const bool hasTagIni = pieces.size() == 2;
  const std::string tagIni(hasTagIni ? pieces[0] : std::string_view());
  const std::string scenario(pieces.back());

  CScriptCache cache([&](const std::string& name, std::string& bytes) {
    if (name == CScriptCache::kTagConfigFile) {
      bytes = tagIni;
      return !hasTagIni;
    }
    bytes = scenario;
    return name != "main.iet";
  });
  cache.SetTagConfigLoader(TagConfigFromIni);
  cache.SetEncoding(encoding);
  std::string file = "main";
  fuzz::Require(!cache.LoadScript(file), "a scenario that exists loads");
  const CScriptCache::Commands* commands = cache.Find(file);
  fuzz::Require(commands != nullptr, "a loaded scenario has its commands");
  for (const CScriptBlock& command : *commands) {
    if (command.kind != CScriptBlock::Label) continue;
    const std::optional<uint32_t> index = cache.FindLabel(file, command.name);
    fuzz::Require(index && *index < commands->size(), "every label points into its file");
  }
  return 0;
}
