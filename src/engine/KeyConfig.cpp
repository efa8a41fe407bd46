#include "engine/KeyConfig.h"

#include <vector>

#include "save/RecordStream.h"

namespace sorbeth {

void CKeyConfig::Clear(int action) {
  keys_[action].clear();
  wheelUp_[action] = false;
  wheelDown_[action] = false;
}

void CKeyConfig::Bind(int action, int key) {
  if (key == kKeyWheelUp) {
    wheelUp_[action] = true;
  } else if (key == kKeyWheelDown) {
    wheelDown_[action] = true;
  } else {
    keys_[action].insert(key);
  }
}

template <class Query>
bool CKeyConfig::Ask(int action, Query query) {
  if (!input_) return false;
  auto up = wheelUp_.find(action);
  if (up != wheelUp_.end() && up->second && query(kKeyWheelUp)) return true;
  auto down = wheelDown_.find(action);
  if (down != wheelDown_.end() && down->second && query(kKeyWheelDown)) return true;
  auto keys = keys_.find(action);
  if (keys == keys_.end()) return false;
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
  enum : int {
    kLeft = 1,
    kRight = 2,
    kBackspace = 8,
    kReturn = 13,
    kShift = 16,
    kControl = 17,
    kEscape = 27,
    kSpace = 32,
    kUp = 38,
    kDown = 40,
    kA = 65,
  };
  const std::vector<int> show = {kLeft,      kKeyWheelDown, kReturn,     kRight, kEscape,
                                 kBackspace, kSpace,        kKeyWheelUp, kUp,    kDown,
                                 kA,         kShift,        kControl};
  const std::map<int, std::vector<int>> defaults = {
      {0, {kLeft, kKeyWheelDown, kReturn}},
      {1, {kRight, kEscape}},
      {2, {kRight, kEscape, kBackspace}},
      {3, {kSpace, kBackspace}},
      {4, show},
      {5, {kKeyWheelUp, kUp}},
      {6, {kRight, kEscape, kBackspace}},
      {7, {kKeyWheelUp, kUp}},
      {8, {kKeyWheelDown, kDown}},
      {9, {kA}},
      {10, show},
      {11, {kRight, kEscape, kBackspace, kSpace, kKeyWheelUp, kUp, kA, kShift, kControl}},
      {12, {kShift}},
      {13, show},
      {14, {kControl}},
  };
  for (const auto& [action, keys] : defaults) {
    Clear(action);
    for (int key : keys) Bind(action, key);
  }
}

void CSorbethKeyConfig::Serialize(CRecordStream& out) const {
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
