// The text of a one-line text field and its caret: characters (Unicode code points), at most
// kMaxCharacters of them, edited the way a desktop's single-line edit box edits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorbeth {

// Decodes UTF-8 from the desktop (typed text, the clipboard) into code points. Bytes that do not
// form a well-formed character (stray continuation bytes, overlong forms, surrogates, cut
// sequences) are dropped, so that invalid input never becomes text.
std::u32string DecodeUtf8Lenient(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);

class CTextFieldEditor {
 public:
  // As much text as a field holds: its buffer takes 1024 with the terminating zero.
  static constexpr size_t kMaxCharacters = 1023;

  const std::u32string& Text() const { return text_; }
  std::string TextUtf8() const { return EncodeUtf8(text_); }
  size_t Caret() const { return caret_; }

  // Replaces the whole text (cut to the limit) and puts the caret at its end.
  void SetText(std::u32string text);
  // Inserts one character at the caret; false when the field is full or it is a control
  // character, which a one-line field does not hold.
  bool Insert(char32_t character);
  // Inserts the clipboard's text up to its first line break, as far as the field has room.
  void Paste(std::u32string_view text);
  void Backspace();
  void Delete();
  void MoveLeft() { caret_ -= caret_ > 0 ? 1 : 0; }
  void MoveRight() { caret_ += caret_ < text_.size() ? 1 : 0; }
  void Home() { caret_ = 0; }
  void End() { caret_ = text_.size(); }

 private:
  std::u32string text_;
  size_t caret_ = 0;
};

}  // namespace sorbeth
