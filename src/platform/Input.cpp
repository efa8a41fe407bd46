/*
 * Sample turns the source's key-down flags and press counts into one KeyState per key each frame.
 * The queries test those states through Query, which adds the focus rule, the client-area rule and
 * button swapping for buttons 1 and 2, and consumes wheel steps. The pointer is read lazily, at
 * most once between two Samples.
 */
#include "platform/Input.h"

#include <cmath>

namespace sorbeth {

std::unique_ptr<CInput> CInput::instance_;

CInput& CInput::Instance() {
  if (!instance_) instance_ = std::make_unique<CInput>();
  return *instance_;
}

void CInput::Shutdown() {
  instance_.reset();
}

// Seeding the counts from the new source means presses made before the connection are not seen as
// new; a null source zeroes them.
void CInput::SetSource(const IInputSource* source) {
  source_ = source;
  for (int key = 0; key < kKeyCount; ++key)
    pressCounts_[key] = source ? source->PressCount(key) : 0;
}

void CInput::Sample(uint32_t now) {
  for (int key = 0; key < kKeyCount; ++key) {
    if (key == kWheelUp || key == kWheelDown) continue;  // set by the wheel, cleared by a query
    KeyState& state = states_[key];
    const bool down = source_ && source_->IsKeyDown(key);
    // Without a source the stored count is reused, so no press is seen and every held key passes
    // through kReleased to kUp.
    const uint32_t presses = source_ ? source_->PressCount(key) : pressCounts_[key];
    const bool pressedSince = presses != pressCounts_[key];
    pressCounts_[key] = presses;
    if (pressedSince || (down && (state == kUp || state == kReleased))) {
      // A new press, whether the key is still down or was released before this sample.
      state = kPressed;
      pressTimes_[key] = now;
    } else if (down) {
      // A key becomes long-held only once strictly more than kLongPressMilliseconds have passed:
      // pressed at 1000, it is kHeld at 1500 and kLongHeld at 1501.
      state = pressTimes_[key] + kLongPressMilliseconds < now ? kLongHeld : kHeld;
    } else {
      state = (state == kPressed || state == kHeld || state == kLongHeld) ? kReleased : kUp;
    }
  }
  pointerSampled_ = false;
}

CInput::KeyState CInput::State(int key) const {
  return key >= 0 && key < kKeyCount ? states_[key] : kUp;
}

void CInput::PressWheel(bool up) {
  states_[up ? kWheelUp : kWheelDown] = kPressed;
}

bool CInput::Query(int key, bool (*accept)(KeyState)) {
  if (key < 0 || key >= kKeyCount || !source_ || !source_->IsForeground()) return false;
  if (key == 1 || key == 2) {
    PixelPoint p = Pointer();
    PixelSize client = source_->ClientSize();
    // The client rectangle with its edges.
    if (p.x < 0 || p.y < 0 || p.x > client.width || p.y > client.height) return false;
    // The swap comes after the area test and maps 1 to 2 and 2 to 1, so the state read is the
    // primary button's.
    if (source_->ButtonsSwapped()) key = 3 - key;
  }
  if (!accept(states_[key])) return false;
  if (key == kWheelUp || key == kWheelDown) states_[key] = kUp;
  return true;
}

bool CInput::IsTriggered(int key) {
  return Query(key, [](KeyState s) { return s == kPressed; });
}

bool CInput::IsDown(int key) {
  return Query(key, [](KeyState s) { return s == kPressed || s == kHeld || s == kLongHeld; });
}

bool CInput::IsTriggeredOrRepeating(int key) {
  return Query(key, [](KeyState s) { return s == kPressed || s == kLongHeld; });
}

bool CInput::IsReleased(int key) {
  return Query(key, [](KeyState s) { return s == kReleased; });
}

void CInput::SamplePointer() {
  if (pointerSampled_) return;
  pointerSampled_ = true;
  pointer_ = source_ ? source_->CursorPosition() : PixelPoint{};
  // floor(v + 0.5) rounds halves up: x 101, offset 20 and scale 0.5 give 81 x 0.5 = 40.5, then 41.
  logicalPointer_.x = static_cast<int>(
      std::floor((static_cast<float>(pointer_.x) - offsetX_) * pointerScale_ + 0.5f));
  logicalPointer_.y = static_cast<int>(
      std::floor((static_cast<float>(pointer_.y) - offsetY_) * pointerScale_ + 0.5f));
}

PixelPoint CInput::Pointer() {
  SamplePointer();
  return pointer_;
}

PixelPoint CInput::LogicalPointer() {
  SamplePointer();
  return logicalPointer_;
}

}  // namespace sorbeth
