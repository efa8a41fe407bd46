/*
 * Turns engine action numbers into key queries. Bind files each key under an action: the two wheel
 * codes set per-action flags, and any other code joins the action's key set. Clear empties all
 * three for one action. IsTriggered and IsDown share Ask, which tries wheel up, then wheel down,
 * then the key set against the current input. BindDefaults rebinds the fifteen engine actions, and
 * the record form writes the three maps under keys 1 to 3.
 */
#include "engine/KeyConfig.h"

#include <vector>

#include "base/RecordStream.h"

namespace sorbeth {

// operator[] creates empty entries for an action that was never bound, so after Clear all three
// maps hold the action.
void CKeyConfig::Clear(int action) {
  keys_[action].clear();
  wheelUp_[action] = false;
  wheelDown_[action] = false;
}

void CKeyConfig::Bind(int action, int key) {
  // Wheel codes never enter keys_. For example, Bind(kAdvance, kKeyWheelDown) sets
  // wheelDown_[kAdvance] and leaves its key set alone.
  if (key == kKeyWheelUp) {
    wheelUp_[action] = true;
  } else if (key == kKeyWheelDown) {
    wheelDown_[action] = true;
  } else {
    // A key bound twice stays a single entry, because the set ignores duplicates.
    keys_[action].insert(key);
  }
}

template <class Query>
bool CKeyConfig::Ask(int action, Query query) {
  // With no input attached, every action reads as not pressed.
  if (!input_) return false;
  // find is used instead of operator[], so a query never adds entries for unbound actions.
  auto up = wheelUp_.find(action);
  if (up != wheelUp_.end() && up->second && query(kKeyWheelUp)) return true;
  auto down = wheelDown_.find(action);
  if (down != wheelDown_.end() && down->second && query(kKeyWheelDown)) return true;
  auto keys = keys_.find(action);
  if (keys == keys_.end()) return false;
  // The search stops at the first bound key that answers true.
  for (int key : keys->second)
    if (query(key)) return true;
  return false;
}

bool CKeyConfig::IsTriggered(int action) {
  return Ask(action, [this](int key) { return input_->IsTriggered(key); });
}

bool CKeyConfig::IsDown(int action) {
  return Ask(action, [this](int key) { return input_->IsDown(key); });
}

void CSorbethKeyConfig::BindDefaults() {
  // The same list serves kShow, kAutoModeStopByClick and kCommandSkipStop, so all three respond to
  // any of these thirteen keys.
  const std::vector<int> show = {kKeyLeftButton, kKeyWheelDown, kKeyReturn, kKeyRightButton,
                                 kKeyEscape,     kKeyBackspace, kKeySpace,  kKeyWheelUp,
                                 kKeyUp,         kKeyDown,      kKeyA,      kKeyShift,
                                 kKeyControl};
  const std::map<int, std::vector<int>> defaults = {
      {kAdvance, {kKeyLeftButton, kKeyWheelDown, kKeyReturn}},
      {kRclickStart, {kKeyRightButton, kKeyEscape}},
      {kRclickLeave, {kKeyRightButton, kKeyEscape, kKeyBackspace}},
      {kHide, {kKeySpace, kKeyBackspace}},
      {kShow, show},
      {kBacklogOpen, {kKeyWheelUp, kKeyUp}},
      {kBacklogClose, {kKeyRightButton, kKeyEscape, kKeyBackspace}},
      {kBacklogBack, {kKeyWheelUp, kKeyUp}},
      {kBacklogForward, {kKeyWheelDown, kKeyDown}},
      {kAutoModeOn, {kKeyA}},
      {kAutoModeStopByClick, show},
      {kAutoModeStop,
       {kKeyRightButton, kKeyEscape, kKeyBackspace, kKeySpace, kKeyWheelUp, kKeyUp, kKeyA,
        kKeyShift, kKeyControl}},
      {kCommandSkipOn, {kKeyShift}},
      {kCommandSkipStop, show},
      {kControlSkip, {kKeyControl}},
  };
  // Only actions listed here are cleared and rebound; bindings of other action numbers survive.
  for (const auto& [action, keys] : defaults) {
    Clear(action);
    for (int key : keys) Bind(action, key);
  }
}

void CSorbethKeyConfig::Serialize(CRecordStream& out) const {
  // The key numbers are fixed, and Deserialize must read the same three in the same meaning.
  out.Write(1, keys_);
  out.Write(2, wheelUp_);
  out.Write(3, wheelDown_);
}

void CSorbethKeyConfig::Deserialize(CRecordStream& in) {
  in.Read(1, keys_);
  in.Read(2, wheelUp_);
  in.Read(3, wheelDown_);
}

}  // namespace sorbeth
