/*
 * Implements the name-to-CVariant map with transparent lookups, so reads and writes to existing
 * variables build no std::string.
 */
#include "script/Variables.h"

namespace sorbeth {

CVariant* CVariables::Find(std::string_view name) {
  auto it = map_.find(name);
  return it == map_.end() ? nullptr : &it->second;
}

int32_t CVariables::GetInt(std::string_view name) {
  const CVariant* variable = Find(name);
  return variable ? variable->GetInt() : 0;
}

std::string CVariables::GetString(std::string_view name) {
  const CVariant* variable = Find(name);
  return variable ? variable->GetString() : std::string();
}

bool CVariables::SetInt(std::string_view name, int32_t value) {
  Slot(name).SetInt(value);
  return false;
}

bool CVariables::SetString(std::string_view name, std::string_view text) {
  Slot(name).SetString(text);
  return false;
}

CVariant& CVariables::Slot(std::string_view name) {
  auto it = map_.find(name);
  // The name is copied into a std::string only when the variable is new, and the fresh value is
  // the integer 0.
  if (it == map_.end()) it = map_.emplace(std::string(name), CVariant()).first;
  return it->second;
}

}  // namespace sorbeth
