// The UI controls and text input as an engine module: the `slider`, `uidel` and `ime` tags; the
// sliders of the screen's control map, updated and drawn after the layer tree; and the two kinds
// of text input, a text field the engine draws over the screen and the input-method entry that
// writes into the current message layer. Either keeps the engine waiting until the player ends
// the input with Enter; the text goes to the tag's variable.
//
// The window hands its events to OnWindowMessage (the text field first, then the entry), and
// tells the module when its layout changed (Relayout) so that the field follows the screen.
#pragma once

#include <memory>
#include <string>

#include "engine/EngineModule.h"
#include "platform/TextInput.h"
#include "platform/WindowEvent.h"
#include "text/Ime.h"
#include "text/TextField.h"

namespace sorbeth {

class CScreenContext;
class CScreenModule;

class CUIModule : public IEngineModule {
 public:
  // The field rectangle of the last `ime` tag of type "field", in logical screen pixels.
  struct CFieldRect {
    int left = 0, top = 0, width = 0, height = 0;
  };

  // `window` takes the desktop's text input (null: no text field can be made); it must outlive
  // the module.
  explicit CUIModule(ITextInputWindow* window) : window_(window) {}
  ~CUIModule() override;

  void RegisterTags(CSorbeth& engine) override;
  // A running text input ends with the game it belonged to; sliders stay with the screen.
  void Boot() override;
  void Update(FrameSlot slot, uint32_t now) override;
  void Draw(DrawSlot slot) override;

  // A window event; true to pass it on, false when the text input took it.
  bool OnWindowMessage(const WindowEvent& event);
  // The window's layout changed (after the screen's): the field moves and scales, keeping its
  // text, and the input method's windows follow.
  void Relayout();

  CTextField* TextField() const { return field_.get(); }
  CIme* Ime() const { return ime_.get(); }
  const CFieldRect& FieldRect() const { return fieldRect_; }
  CScreenContext* Screen() const;

 private:
  class CTags;

  // Places the field at the field rectangle in client pixels (through the screen's scale and
  // offsets); true when the field cannot be made.
  bool PlaceField(const std::string& defaultText);
  // The finish of either input: both go at the start of the next frame, and the engine returns
  // to the state it had before the `ime` tag.
  void FinishInput();

  CSorbeth* engine_ = nullptr;
  // The screen module, added before this one (null without a screen).
  CScreenModule* screen_ = nullptr;
  ITextInputWindow* window_;
  std::unique_ptr<CTextField> field_;
  std::unique_ptr<CIme> ime_;
  CFieldRect fieldRect_;
};

}  // namespace sorbeth
