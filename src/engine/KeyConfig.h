// Engine actions bound to keys: each action number has a set of key codes and two wheel flags.
#pragma once

#include <map>
#include <set>

#include "base/Serializable.h"
#include "platform/KeyCodes.h"
#include "platform/KeyStates.h"

namespace sorbeth {

// The engine actions that keys and buttons are bound to; the numbers are the `role` of the
// `keyconfig` tag.
enum EngineAction : int {
  kAdvance = 0,               // advance a click wait, cut a transition, skip a video (mode 1)
  kRclickStart = 1,           // start the right-click script, skip a video (mode 2)
  kRclickLeave = 2,           // leave the right-click script
  kHide = 3,                  // hide the message windows
  kShow = 4,                  // show them again
  kBacklogOpen = 5,           // open the backlog
  kBacklogClose = 6,          // close it
  kBacklogBack = 7,           // one backlog page back
  kBacklogForward = 8,        // one backlog page forward
  kAutoModeOn = 9,            // switch auto mode on
  kAutoModeStopByClick = 10,  // stop auto mode while "stop by click" is on
  kAutoModeStop = 11,         // stop auto mode otherwise
  kCommandSkipOn = 12,        // switch command skip on
  kCommandSkipStop = 13,      // stop command skip
  kControlSkip = 14,          // control skip while held
};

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
