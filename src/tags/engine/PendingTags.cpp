// The tags whose subsystem is not built yet. The list shrinks as subsystems arrive; a test checks
// that every name of the catalogue is either registered by a module or here, never both. Every
// subsystem is built today, so the list is empty; the module stays for the next tags to come.
#include "engine/Sorbeth.h"
#include "tags/engine/EngineTagsModule.h"

namespace sorbeth {

const std::vector<std::string>& CPendingTagsModule::Names() {
  static const std::vector<std::string> kPending = {};
  return kPending;
}

void CPendingTagsModule::RegisterTags(CSorbeth& engine) {
  CSorbeth* e = &engine;
  for (const std::string& name : Names()) {
    engine.Registry().Register(name, [e](CScriptBlock& command, bool) {
      e->LogAt(1, command, "[%s] このタグはこのビルドではまだ使えません。", command.name);
      return false;
    });
  }
}

}  // namespace sorbeth
