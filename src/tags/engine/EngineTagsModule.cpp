/*
 * Registers the interpreter's seven tag groups on the engine by calling each group's registration
 * function in turn, control flow first and save last.
 */
#include "tags/engine/EngineTagsModule.h"

#include "tags/engine/EngineTags.h"

namespace sorbeth {

void CEngineTagsModule::RegisterTags(CSorbeth& engine) {
  RegisterControlFlowTags(engine);
  RegisterWaitTags(engine);
  RegisterHandlerTags(engine);
  RegisterSystemTags(engine);
  RegisterFileTags(engine);
  RegisterVarTag(engine);
  RegisterSaveTags(engine);
}

}  // namespace sorbeth
