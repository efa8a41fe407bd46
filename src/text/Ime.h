// The input-method entry of the `ime` tag: the player writes into the current message layer.
// The layer shows the confirmed text, then the input method's composition underlined, then "_"
// (or, when the input method offers candidates, a new line with the candidates, the chosen one
// in brackets). Typed text and composition arrive as window events of the desktop's text input;
// Backspace drops the last character, Enter finishes the input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/ScreenLayout.h"
#include "platform/TextInput.h"
#include "platform/WindowEvent.h"
#include "text/TextField.h"
#include "text/TextRenderer.h"

namespace sorbeth {

class IIme {
 public:
  virtual ~IIme() = default;
  // Starts writing into `renderer` with `defaultText` (game encoding) as confirmed text. The two
  // integers have no effect.
  virtual void Init(std::shared_ptr<CTextRenderer> renderer, int unused1, int unused2,
                    const std::string& defaultText) = 0;
  // The confirmed text (game encoding).
  virtual std::string GetText() const = 0;
  virtual void SetChangeHandler(TextChangeHandler handler) = 0;
  virtual void SetFinishHandler(TextFinishHandler handler) = 0;
};

class CIme : public IIme {
 public:
  // The confirmed text is held to as many characters as a text field takes.
  static constexpr size_t kMaxCharacters = CTextFieldEditor::kMaxCharacters;

  // `window` (may be null: no desktop text input, the keys still work) must outlive the entry.
  CIme(ITextInputWindow* window, TextEncoding encoding);
  ~CIme() override;
  CIme(const CIme&) = delete;
  CIme& operator=(const CIme&) = delete;

  void Init(std::shared_ptr<CTextRenderer> renderer, int unused1, int unused2,
            const std::string& defaultText) override;
  std::string GetText() const override { return confirmed_; }
  void SetChangeHandler(TextChangeHandler handler) override { change_ = std::move(handler); }
  void SetFinishHandler(TextFinishHandler handler) override { finish_ = std::move(handler); }

  // A window event; true to pass it on, false when taken.
  bool OnMessage(const WindowEvent& event);
  // Writes the entry into the renderer again (and tells the change handler the confirmed text).
  void Refresh();
  // Stops writing: the renderer is let go and the text forgotten.
  void Close();
  // Places the desktop's input-method windows at the end of the text, `presentation` being how
  // the window shows the back buffer.
  void PlaceInputWindow(const CPresentation& presentation);

  bool IsFinished() const { return finished_; }
  // The composition and the candidates (game encoding).
  const std::string& Composition() const { return composition_; }
  const std::vector<std::string>& Candidates() const { return candidates_; }
  // The input method's candidates, the chosen one becoming the composition (none on most
  // desktops: SDL does not report them).
  void SetCandidates(std::vector<std::string> candidates, size_t selected);

 private:
  void Append(const std::string& utf8);
  void DropLastCharacter();
  size_t CountCharacters(const std::string& text) const;

  ITextInputWindow* window_;
  TextEncoding encoding_;
  std::shared_ptr<CTextRenderer> renderer_;
  std::string confirmed_;
  TextChangeHandler change_;
  TextFinishHandler finish_;
  bool finished_ = false;
  bool started_ = false;          // desktop text input started by this entry
  int placed_[4] = {0, 0, 0, 0};  // where the input-method windows were placed last
  std::string composition_;
  std::vector<std::string> candidates_;
};

}  // namespace sorbeth
