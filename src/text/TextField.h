// The text field of the `ime` tag: a one-line edit box over the game screen, drawn by the engine
// in the installed Japanese gothic face at the field's height, with a caret, the editing keys
// (Backspace, Delete, left, right, Home, End), pasting from the clipboard and the desktop's text
// input (typed text and the input method's composition, shown underlined at the caret).
//
// Its rectangle is in client pixels of the window; it draws into the renderer's back buffer,
// which the window shows through the presentation (scale and offset) it is given. The change
// handler sees the text before each character is applied; Enter finishes the input only after the
// field's first second, once. System keys (Alt+...) are the window's: the field ignores them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/TextEncoding.h"
#include "display/Layer.h"
#include "display/ScreenLayout.h"
#include "graphics/Surface.h"
#include "platform/TextInput.h"
#include "platform/WindowEvent.h"
#include "text/FallbackFaces.h"
#include "text/TextFieldEditor.h"

namespace sorbeth {

using TextChangeHandler = std::function<void(const std::string& text)>;
using TextFinishHandler = std::function<void()>;

class ITextField {
 public:
  virtual ~ITextField() = default;
  // Places the field at a rectangle of client pixels. The first call creates it (true on
  // failure: there is no window to take the text input or nothing to draw it with); a later
  // call moves and resizes it and keeps its text. A non-empty `defaultText` (game encoding)
  // replaces the text.
  virtual bool Init(int left, int top, int width, int height, const std::string& defaultText) = 0;
  virtual int GetLeft() const = 0;
  virtual int GetTop() const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // The text in the game's encoding.
  virtual std::string GetText() const = 0;
  virtual void SetChangeHandler(TextChangeHandler handler) = 0;
  virtual void SetFinishHandler(TextFinishHandler handler) = 0;
};

struct CTextFieldSetup {
  ITextInputWindow* window = nullptr;  // must outlive the field
  std::shared_ptr<CFallbackFaces> faces;
  std::shared_ptr<ILayerFactory> layers;
  std::shared_ptr<ISurfaceFactory> surfaces;
  std::function<uint32_t()> clock;  // the frame clock (milliseconds)
  TextEncoding encoding = kShiftJis;
};

class CTextField : public ITextField {
 public:
  // Enter is taken only this long after the field appears: the Enter that started the scene
  // must not end the input at once.
  static constexpr uint32_t kEnterDelayMilliseconds = 1000;
  static constexpr uint32_t kCaretBlinkMilliseconds = 530;

  explicit CTextField(CTextFieldSetup setup);
  ~CTextField() override;
  CTextField(const CTextField&) = delete;
  CTextField& operator=(const CTextField&) = delete;

  bool Init(int left, int top, int width, int height, const std::string& defaultText) override;
  int GetLeft() const override { return left_; }
  int GetTop() const override { return top_; }
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  std::string GetText() const override;
  void SetChangeHandler(TextChangeHandler handler) override { change_ = std::move(handler); }
  void SetFinishHandler(TextFinishHandler handler) override { finish_ = std::move(handler); }

  // How the window shows the back buffer; set before Init (and before each re-placing).
  void SetPresentation(const CPresentation& presentation) { presentation_ = presentation; }
  // A window event while the field has the keyboard; true to pass it on, false when taken.
  bool OnMessage(const WindowEvent& event);
  // Draws the field into the back buffer (identity matrix: back-buffer pixels).
  void Draw();
  bool IsFinished() const { return finished_; }
  const CTextFieldEditor& Editor() const { return editor_; }
  const std::u32string& Composition() const { return composition_; }

 private:
  struct CGlyph {
    std::vector<uint8_t> coverage;  // width x rows
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
  };

  void Changing();
  void Finish();
  bool OnKeyDown(const WindowEvent& event);
  void Paste();
  const CGlyph& Glyph(char32_t character, int size);
  void Render(bool caretOn);
  void DrawGlyph(ISurface& surface, const CGlyph& glyph, int x, int size);
  uint32_t Now() const { return setup_.clock ? setup_.clock() : 0; }

  CTextFieldSetup setup_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  CPresentation presentation_;
  TextChangeHandler change_;
  TextFinishHandler finish_;
  bool created_ = false;
  bool finished_ = false;
  uint32_t createdAt_ = 0;
  CTextFieldEditor editor_;
  std::u32string composition_;
  bool control_ = false;
  bool shift_ = false;
  std::shared_ptr<ISurface> surface_;
  std::shared_ptr<ILayer> layer_;
  bool dirty_ = true;
  bool caretShown_ = false;
  uint32_t caretSince_ = 0;  // the blink restarts at every edit
  int scroll_ = 0;           // pixels of text scrolled out on the left
  int glyphSize_ = 0;
  std::unordered_map<char32_t, CGlyph> glyphs_;
};

}  // namespace sorbeth
