// The whole tag catalogue of the scenario language: every name a scenario may use as a tag. Each
// is registered either by the module of its subsystem or, while that subsystem is not built yet,
// by the pending-tags module.
#pragma once

#include <string>
#include <vector>

namespace sorbeth {

const std::vector<std::string>& TagCatalogue();

}  // namespace sorbeth
