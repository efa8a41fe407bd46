// What text input asks of the window: the desktop's text input (typed text and the input
// method's composition arrive as window events while it is started), placed so that the input
// method's own windows appear next to the text being written, and the clipboard to paste from.
// IWindow implements it; the engine's text field and input-method entry see only this.
#pragma once

#include <string>

namespace sorbeth {

class ITextInputWindow {
 public:
  virtual ~ITextInputWindow() = default;
  // While started, typed text arrives as kTextInput and composition as kTextEditing events; the
  // input method places its windows near `area` (client pixels). Starting again moves the area.
  virtual void StartTextInput(int left, int top, int width, int height) = 0;
  virtual void StopTextInput() = 0;
  virtual bool IsTextInputActive() const = 0;
  // The clipboard's text as UTF-8 (as the desktop hands it over: it may still hold invalid
  // sequences); true when there is no text on the clipboard.
  virtual bool GetClipboardText(std::string& utf8) = 0;
};

}  // namespace sorbeth
