/*
 * Drives the UI controls and the two text inputs each frame, and routes window events to them.
 * Update acts only in the controls slot: it updates the screen's control map unless a transition
 * is running, then moves the input method's windows. Draw draws the controls and then the field
 * over them. Events go first to an unfinished field, then to the input-method entry, and otherwise
 * pass on. A finished input is torn down through FinishInput, which defers the destruction to the
 * engine.
 */
#include "tags/ui/UIModule.h"

#include <algorithm>

#include "display/ScreenContext.h"
#include "engine/Sorbeth.h"
#include "tags/display/ScreenModule.h"

namespace sorbeth {

CUIModule::~CUIModule() {
  // The input objects stop the desktop's text input while the window still exists.
  field_.reset();
  // The field is released before the entry.
  ime_.reset();
}

CScreenContext* CUIModule::Screen() const {
  return screen_ ? &screen_->Context() : nullptr;
}

void CUIModule::Boot() {
  field_.reset();
  ime_.reset();
}

void CUIModule::Update(FrameSlot slot, uint32_t) {
  if (slot != FrameSlot::kControls) return;
  CScreenContext* screen = Screen();
  if (!screen) return;
  // While a transition runs, the controls are not updated.
  if (!screen->IsTransitionRunning()) screen->Controls().Update(screen->GetScreenMatrix());
  // The input method's windows follow the end of the text.
  if (ime_) ime_->PlaceInputWindow(screen->GetPresentation());
}

void CUIModule::Draw(DrawSlot slot) {
  if (slot != DrawSlot::kControls) return;
  if (CScreenContext* screen = Screen()) screen->Controls().Draw(screen->GetScreenMatrix());
  if (field_) field_->Draw();
}

bool CUIModule::OnWindowMessage(const WindowEvent& event) {
  // The field has the keyboard while it is there, as a focused edit box has.
  if (field_ && !field_->IsFinished()) return field_->OnMessage(event);
  if (ime_) return ime_->OnMessage(event);
  // With no input open, the event passes on.
  return true;
}

bool CUIModule::PlaceField(const std::string& defaultText) {
  CScreenContext* screen = Screen();
  if (!field_ || !screen) return true;
  const CScreenLayout& layout = screen->GetLayout();
  const CPresentation& presentation = screen->GetPresentation();
  // A non-positive presentation scale counts as 1.
  const float frameScale = presentation.scale > 0 ? presentation.scale : 1;
  const float scale = layout.scale * frameScale;
  const float offsetX = static_cast<float>(presentation.x) + layout.offsetX * frameScale;
  const float offsetY = static_cast<float>(presentation.y) + layout.offsetY * frameScale;
  // Values are clamped to ±1e9 before the cast, so the cast cannot overflow int.
  auto pixels = [](double value) {
    return static_cast<int>(std::clamp(value, -1e9, 1e9));  // truncated, as the field takes it
  };
  field_->SetPresentation(presentation);
  // Example: layout scale 1.5, presentation scale 2, presentation x 10, layout offsetX 20 and left
  // 100 give 100 × 3 + 10 + 20 × 2 = 350.
  return field_->Init(pixels(fieldRect_.left * double{scale} + offsetX),
                      pixels(fieldRect_.top * double{scale} + offsetY),
                      pixels(fieldRect_.width * double{scale}),
                      pixels(fieldRect_.height * double{scale}), defaultText);
}

void CUIModule::Relayout() {
  // The result of PlaceField is not checked here.
  if (field_) PlaceField("");
  if (ime_) {
    if (CScreenContext* screen = Screen()) ime_->PlaceInputWindow(screen->GetPresentation());
  }
}

void CUIModule::FinishInput() {
  // The finish handler that calls this runs inside the field or the entry. Deferring the resets
  // keeps either object from being destroyed inside its own callback.
  engine_->Defer([this] { ime_.reset(); });
  engine_->Defer([this] { field_.reset(); });
  // Ends the wait that BeginTextInputWait started in the `ime` tag.
  engine_->LeaveSpecialState();
}

}  // namespace sorbeth
