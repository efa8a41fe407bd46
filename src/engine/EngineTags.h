// Registration of the scenario tags, one function per group; each group lives next to the code it
// drives. The engine calls them from its constructor.
#pragma once

namespace sorbeth {

class CSorbeth;

// Every tag of the catalogue whose subsystem this build does not have yet: the handler writes one
// level-1 line naming the tag and continues. Registered first, replaced by the real handlers.
void RegisterPendingTags(CSorbeth& engine);
void RegisterControlFlowTags(CSorbeth& engine);
void RegisterWaitTags(CSorbeth& engine);
void RegisterHandlerTags(CSorbeth& engine);
void RegisterSystemTags(CSorbeth& engine);
void RegisterFileTags(CSorbeth& engine);
void RegisterVarTag(CSorbeth& engine);

}  // namespace sorbeth
