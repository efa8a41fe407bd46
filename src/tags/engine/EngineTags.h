// Registration of the interpreter's own tag groups (see EngineTagsModule).
#pragma once

namespace sorbeth {

class CSorbeth;

void RegisterControlFlowTags(CSorbeth& engine);
void RegisterWaitTags(CSorbeth& engine);
void RegisterHandlerTags(CSorbeth& engine);
void RegisterSystemTags(CSorbeth& engine);
void RegisterFileTags(CSorbeth& engine);
void RegisterVarTag(CSorbeth& engine);
void RegisterSaveTags(CSorbeth& engine);

}  // namespace sorbeth
