// A set of named variables: the map under the expression evaluator and the engine's store.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/Variant.h"

namespace sorbeth {

class CVariables {
 public:
  // Names are exact, case-sensitive byte strings. Lookups take a string_view without copying it.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  using Map = std::unordered_map<std::string, CVariant, NameHash, std::equal_to<>>;

  CVariables() = default;
  virtual ~CVariables() = default;

  // The variable, or null when there is none. The pointer stays valid until the variable is
  // removed (adding other variables does not move it).
  virtual CVariant* Find(std::string_view name);
  // 0 when absent.
  virtual int32_t GetInt(std::string_view name);
  // "" when absent.
  virtual std::string GetString(std::string_view name);
  // Create the variable when absent. Both return false.
  virtual bool SetInt(std::string_view name, int32_t value);
  virtual bool SetString(std::string_view name, std::string_view text);

  // This map's own variables (for the store: the global ones), in no defined order.
  const Map& Entries() const { return map_; }

 protected:
  Map& MutableEntries() { return map_; }
  // The variable of this map, created as the integer 0 when absent.
  CVariant& Slot(std::string_view name);

 private:
  Map map_;
};

}  // namespace sorbeth
