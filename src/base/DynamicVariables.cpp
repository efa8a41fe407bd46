/*
 * Keeps one process-wide map from key to a variant of int, bool, string or string map; the typed
 * getters share Find, which turns a missing key, and outside debug builds a key of another type,
 * into the type's default.
 */
#include "base/DynamicVariables.h"

#include <cassert>

namespace sorbeth {

std::unique_ptr<CDynamicVariables> CDynamicVariables::instance_;

CDynamicVariables& CDynamicVariables::Instance() {
  if (!instance_) instance_ = std::make_unique<CDynamicVariables>();
  return *instance_;
}

void CDynamicVariables::Shutdown() {
  // References taken from Instance() before this call refer to the destroyed object.
  instance_.reset();
}

template <class T>
const T* CDynamicVariables::Find(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  // A setter replaces the whole variant, so after SetString on a key, GetInt on it asserts here.
  const T* value = std::get_if<T>(&it->second);
  assert(value && "configuration key read with another type than it was stored with");
  return value;
}

int CDynamicVariables::GetInt(const std::string& key) const {
  const int* v = Find<int>(key);
  return v ? *v : 0;
}

bool CDynamicVariables::GetBool(const std::string& key) const {
  const bool* v = Find<bool>(key);
  return v ? *v : false;
}

std::string CDynamicVariables::GetString(const std::string& key) const {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string();
}

CDynamicVariables::StringMap CDynamicVariables::GetStringMap(const std::string& key) const {
  const StringMap* v = Find<StringMap>(key);
  return v ? *v : StringMap();
}

}  // namespace sorbeth
