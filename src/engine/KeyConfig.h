// Engine actions bound to keys: each action number has a set of key codes and two wheel flags.
#pragma once

#include <map>
#include <set>

#include "engine/EngineServices.h"
#include "save/Serializable.h"

namespace sorbeth {

// The wheel steps are pseudo-keys; they are never stored in an action's key set.
inline constexpr int kKeyWheelUp = 136;
inline constexpr int kKeyWheelDown = 137;

class CKeyConfig {
 public:
  explicit CKeyConfig(IKeyStates* input) : input_(input) {}
  virtual ~CKeyConfig() = default;

  void SetInput(IKeyStates* input) { input_ = input; }
  // Empties the action's key set and clears both of its wheel flags.
  void Clear(int action);
  // 136 sets the wheel-up flag, 137 the wheel-down flag; any other key joins the action's set.
  void Bind(int action, int key);
  // True when a key of the action (or a bound wheel step) is triggered this frame. A wheel step is
  // consumed by the first query that sees it, so one step triggers at most one action.
  bool IsTriggered(int action);
  bool IsDown(int action);

 protected:
  IKeyStates* input_;
  std::map<int, std::set<int>> keys_;
  std::map<int, bool> wheelUp_;
  std::map<int, bool> wheelDown_;

 private:
  template <class Query>
  bool Ask(int action, Query query);
};

// The engine's key configuration with the default bindings of the engine actions:
//   0 advance a click wait        1 start the right-click script   2 leave it
//   3 hide the message windows    4 show them again               5 open the backlog
//   6 close the backlog           7 backlog page back             8 backlog page forward
//   9 auto mode on               10 stop auto mode (stop by click) 11 stop auto mode (otherwise)
//  12 command skip on            13 stop command skip             14 control skip while held
class CSorbethKeyConfig : public CKeyConfig, public ISerializable {
 public:
  explicit CSorbethKeyConfig(IKeyStates* input) : CKeyConfig(input) {}
  void BindDefaults();
  // Game saves do not keep the bindings; the record form exists for completeness.
  void Serialize(CRecordStream& out) const override;
  void Deserialize(CRecordStream& in) override;
};

}  // namespace sorbeth
