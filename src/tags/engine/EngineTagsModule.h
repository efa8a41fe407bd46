// The tags of the interpreter itself: control flow, waits, handlers and key configuration, the
// system tags, `file` and `var`. Every engine has this module.
#pragma once

#include <string>
#include <vector>

#include "engine/EngineModule.h"

namespace sorbeth {

class CEngineTagsModule : public IEngineModule {
 public:
  void RegisterTags(CSorbeth& engine) override;
};

// The tags of the catalogue whose subsystem this build does not have yet: each writes one level-1
// line naming the tag and continues. No name is both pending and registered by another module.
class CPendingTagsModule : public IEngineModule {
 public:
  void RegisterTags(CSorbeth& engine) override;
  // The pending names.
  static const std::vector<std::string>& Names();
};

}  // namespace sorbeth
