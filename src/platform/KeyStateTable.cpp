/*
 * Each code keeps a count of the physical keys holding it, capped at 255, and a wrapping press
 * total; codes outside 0-255 are ignored and read as up with zero presses.
 */
#include "platform/KeyStateTable.h"

namespace sorbeth {

void CKeyStateTable::Press(int key) {
  if (key < 0 || key >= kKeyCount) return;
  if (holders_[key] < UINT8_MAX) ++holders_[key];
  ++presses_[key];
}

void CKeyStateTable::Release(int key) {
  if (key < 0 || key >= kKeyCount) return;
  if (holders_[key] > 0) --holders_[key];
}

uint32_t CKeyStateTable::PressCount(int key) const {
  return key >= 0 && key < kKeyCount ? presses_[key] : 0;
}

bool CKeyStateTable::IsDown(int key) const {
  return key >= 0 && key < kKeyCount && holders_[key] > 0;
}

}  // namespace sorbeth
