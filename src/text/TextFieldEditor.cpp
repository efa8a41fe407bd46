/*
 * Converts between desktop UTF-8 and the code points a text field holds, and keeps the field's
 * text and caret. Every way text gets in (SetText, Paste) goes through Insert, so the length limit
 * and the control-character rule are kept in one place, and the caret stays between 0 and the
 * text's length.
 */
#include "text/TextFieldEditor.h"

namespace sorbeth {

std::u32string DecodeUtf8Lenient(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    size_t length = 0;
    char32_t cp = 0, minimum = 0;
    // Example: C3 A9 has lead C3, so length 2 and cp starts at 0x03; A9 adds 0x29, giving 0xE9. C0
    // 80 gives 0, below its minimum 0x80, and is dropped.
    if ((lead & 0xE0) == 0xC0) {
      length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
      ++i;  // a stray continuation byte or an invalid lead
      continue;
    }
    size_t n = 1;
    while (n < length && i + n < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + n]) & 0x3F);
      ++n;
    }
    if (n == length && cp >= minimum && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
      out.push_back(cp);
    }
    // Only the bytes read as continuations are skipped: in E3 41 the 41 ends the cut sequence and
    // is decoded next as its own character.
    i += n;  // a cut sequence is dropped with the bytes it took
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // Example: U+3042 becomes E3 81 82.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

void CTextFieldEditor::SetText(std::u32string text) {
  text_.clear();
  caret_ = 0;
  // Inserting one by one drops control characters and everything past kMaxCharacters, and leaves
  // the caret at the end.
  for (char32_t c : text) Insert(c);
}

bool CTextFieldEditor::Insert(char32_t character) {
  if (text_.size() >= kMaxCharacters || character < 0x20 || character == 0x7F) return false;
  text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(caret_), character);
  ++caret_;
  return true;
}

void CTextFieldEditor::Paste(std::u32string_view text) {
  for (char32_t c : text) {
    // Other control characters, such as a tab, are refused by Insert and the loop goes on past
    // them.
    if (c == U'\r' || c == U'\n') break;
    if (text_.size() >= kMaxCharacters) break;
    Insert(c);
  }
}

void CTextFieldEditor::Backspace() {
  if (caret_ == 0) return;
  --caret_;
  // The character just before the old caret goes.
  text_.erase(caret_, 1);
}

void CTextFieldEditor::Delete() {
  if (caret_ < text_.size()) text_.erase(caret_, 1);
}

}  // namespace sorbeth
