// The map from scenario tag name to the handler that performs it.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorbeth {

class CScriptBlock;

// A tag handler receives the command with its attributes already evaluated (it may change this
// copy) and whether the command is being replayed to rebuild a loaded save. It returns true to
// stop executing commands for this frame.
using TagHandler = std::function<bool(CScriptBlock& command, bool replaying)>;

// Says whether an attribute of a command holds a secret (a password, a credential), whose value
// must never be written to the log.
using SecretRule = std::function<bool(const CScriptBlock& command, const std::string& attribute)>;

class CTagRegistry {
 public:
  // A later registration of a name replaces the earlier one.
  void Register(const std::string& name, TagHandler handler) {
    handlers_[name] = std::move(handler);
  }
  // Names are exact and case-sensitive; null when the tag is not registered.
  const TagHandler* Find(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
  }
  size_t Size() const { return handlers_.size(); }

  // The secret attributes of the tag `name`; the trace of executed commands hides their values.
  void SetSecretRule(const std::string& name, SecretRule rule) {
    secretRules_[name] = std::move(rule);
  }
  // Null when the tag has no secret attributes.
  const SecretRule* FindSecretRule(const std::string& name) const {
    auto it = secretRules_.find(name);
    return it == secretRules_.end() ? nullptr : &it->second;
  }
  // Every registered name, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : handlers_) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Registers a member function of a group of handlers; the handler keeps the group alive.
  template <class Group>
  void Register(const std::string& name, const std::shared_ptr<Group>& group,
                bool (Group::*method)(CScriptBlock&, bool)) {
    Register(name, [group, method](CScriptBlock& command, bool replaying) {
      return ((*group).*method)(command, replaying);
    });
  }

 private:
  std::unordered_map<std::string, TagHandler> handlers_;
  std::unordered_map<std::string, SecretRule> secretRules_;
};

}  // namespace sorbeth
