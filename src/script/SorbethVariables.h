// The engine's variable store: the evaluator's variables plus local scopes, persistence by name
// prefix and change tracking for the persistent files.
//
// Names decide where a variable is kept:
//   "g." global across all saves, kept in the persistent game file;
//   "s." system settings and status, kept in the system file;
//   "t." temporary, never saved;
//   anything else: a game variable, saved with each save slot in this store's record.
// Arrays are a naming convention: A.size holds the count and A.0, A.1, ... the elements.
//
// Reads look in the innermost local scope first, then in the global variables; writes through
// SetInt and SetString always go to the global variables. Local scopes are opened by calls and
// macro calls; macro parameters are written into TopScope() directly.
//
// Record (tagged): key 1 the set of quote characters (count, then one byte each); key 2 a map from
// name to text of every global variable outside the "g.", "s." and "t." families (integers as
// decimal text); key 3 the local scopes, innermost last, each a nested record of this same form.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Serializable.h"
#include "script/Compute.h"

namespace sorbeth {

class CSorbethVariables : public CCompute, public ISerializable {
 public:
  static constexpr std::string_view kGlobalPrefix = "g.";
  static constexpr std::string_view kSystemPrefix = "s.";
  static constexpr std::string_view kTemporaryPrefix = "t.";

  // The single quote is registered as the string quote of expressions.
  CSorbethVariables();
  ~CSorbethVariables() override;

  // The innermost local scope's variable when it has one, otherwise the global variable.
  CVariant* Find(std::string_view name) override;
  // Global variables only. Storing the value a variable already holds (same kind, same value)
  // changes nothing; any other store of a "g." or "s." name raises that family's change flag.
  bool SetInt(std::string_view name, int32_t value) override;
  // A text longer than MaxValueSize is refused (the variable keeps its value; TakeOversized).
  bool SetString(std::string_view name, std::string_view text) override;

  // Whether a "g." (global) or "s." (system) variable changed since the last call; clears the flag.
  virtual bool TakeGlobalChanged();
  virtual bool TakeSystemChanged();

  // Opens a new, empty local scope with this store's text encoding.
  void PushScope();
  // Closes the innermost local scope, if one is open.
  void PopScope();
  // The innermost local scope, or null.
  CSorbethVariables* TopScope();
  size_t ScopeCount() const { return scopes_.size(); }

  // The global variables whose names begin with `prefix`, as texts (the content of a persistent
  // file: kGlobalPrefix for the game file, kSystemPrefix for the system file).
  std::map<std::string, std::string> CollectPersistent(std::string_view prefix) const;
  // Sets each listed global variable to its text. The values come from the persistent file they
  // will be written back to, so no change flag is raised; variables not listed keep their values.
  void RestorePersistent(const std::map<std::string, std::string>& values);

  void Serialize(CRecordStream& out) const override;
  // Replaces the global variables (as strings) and the local scopes by the record's. A field that
  // is absent or cut short leaves that part of the store as it was.
  void Deserialize(CRecordStream& in) override;

 private:
  struct ScopeTag {};
  explicit CSorbethVariables(ScopeTag);
  std::unique_ptr<CSorbethVariables> NewScope() const;
  void MarkChanged(std::string_view name);

  // A local scope holds only its own variables: it registers no quote character and has no scopes.
  bool isScope_ = false;
  std::vector<std::unique_ptr<CSorbethVariables>> scopes_;
  bool globalChanged_ = false;
  bool systemChanged_ = false;
};

}  // namespace sorbeth
