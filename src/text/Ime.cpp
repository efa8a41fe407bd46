/*
 * Keeps the entry's confirmed text and its current composition, applies each text-input, editing
 * and key event to them, and redraws the whole entry into the renderer after every change. Init
 * starts desktop text input and Close stops it. Between the two, OnMessage takes the events. Once
 * Enter finishes the entry, every further event is passed on and Refresh draws nothing.
 */
#include "text/Ime.h"

#include <algorithm>
#include <cmath>

#include "base/TextCodec.h"
#include "platform/KeyCodes.h"
#include "text/TextProperty.h"

namespace sorbeth {

CIme::CIme(ITextInputWindow* window, TextEncoding encoding)
    : window_(window), encoding_(encoding) {}

CIme::~CIme() {
  // Stops the desktop text input if this entry started it.
  Close();
}

void CIme::Init(std::shared_ptr<CTextRenderer> renderer, int, int, const std::string& defaultText) {
  // Closing first resets any earlier entry and stops its text input before the new one starts.
  Close();
  renderer_ = std::move(renderer);
  confirmed_ = defaultText;
  if (window_) {
    // The place is not known until PlaceInputWindow runs, so it starts as zeros.
    window_->StartTextInput(0, 0, 0, 0);
    started_ = true;
  }
  Refresh();
}

void CIme::Close() {
  renderer_.reset();
  finished_ = false;
  confirmed_.clear();
  composition_.clear();
  candidates_.clear();
  if (started_ && window_) window_->StopTextInput();
  started_ = false;
}

size_t CIme::CountCharacters(const std::string& text) const {
  size_t count = 0;
  // Steps by the encoding's character length, so a double-byte character counts once.
  for (size_t i = 0; i < text.size(); i += CharacterLengthAt(encoding_, text, i)) ++count;
  return count;
}

void CIme::Append(const std::string& utf8) {
  // What the desktop sends may hold invalid sequences; only whole characters reach the text.
  const std::u32string characters = DecodeUtf8Lenient(utf8);
  // The min keeps the subtraction from wrapping when the default text already exceeds the limit;
  // room becomes 0 instead.
  size_t room = kMaxCharacters - std::min(kMaxCharacters, CountCharacters(confirmed_));
  std::u32string kept;
  for (char32_t c : characters) {
    if (room == 0) break;
    // Control characters and DEL are dropped without using up room.
    if (c < 0x20 || c == 0x7F) continue;
    kept.push_back(c);
    --room;
  }
  confirmed_ += Utf8ToGameText(EncodeUtf8(kept), encoding_);
}

void CIme::DropLastCharacter() {
  size_t last = 0;
  // last ends as the start offset of the final character. Empty text gives 0, and the resize
  // leaves it empty.
  for (size_t i = 0; i < confirmed_.size(); i += CharacterLengthAt(encoding_, confirmed_, i)) {
    last = i;
  }
  confirmed_.resize(last);
}

void CIme::SetCandidates(std::vector<std::string> candidates, size_t selected) {
  if (candidates.empty()) return;
  // An out-of-range selection leaves an empty composition, while the candidates still show.
  composition_ = selected < candidates.size() ? candidates[selected] : std::string();
  candidates_ = std::move(candidates);
  Refresh();
}

void CIme::Refresh() {
  if (!renderer_ || finished_) return;
  // The handler hears the confirmed text on every redraw, including redraws caused only by
  // composition changes.
  if (change_) change_(confirmed_);
  renderer_->ClearPage();
  renderer_->Print(confirmed_);
  const CTextRenderer::CProperty style = renderer_->GetProperty();
  CTextRenderer::CProperty underlined = style;
  // Only the composition is underlined: the style bit is OR-ed in, then the saved property is
  // restored so later text is plain.
  underlined.style |= kStyleUnderline;
  renderer_->SetProperty(underlined);
  renderer_->Print(composition_);
  renderer_->SetProperty(style);
  if (candidates_.empty()) {
    renderer_->Print("_");
  } else {
    renderer_->NewLine();
  }
  for (const std::string& candidate : candidates_) {
    renderer_->Print(candidate == composition_ ? "[" + candidate + "] " : candidate + " ");
  }
}

bool CIme::OnMessage(const WindowEvent& event) {
  // Before Init or after finishing, every event is passed on.
  if (!renderer_ || finished_) return true;
  switch (event.type) {
    case WindowEventType::kTextInput:
      Append(event.text);
      // Committed text ends the composition, so the old composition and candidates go.
      composition_.clear();
      candidates_.clear();
      Refresh();
      return false;
    case WindowEventType::kTextEditing: {
      std::u32string characters = DecodeUtf8Lenient(event.text);
      // Capped at kMaxCharacters code points before conversion to the game encoding.
      if (characters.size() > kMaxCharacters) characters.resize(kMaxCharacters);
      composition_ = Utf8ToGameText(EncodeUtf8(characters), encoding_);
      if (composition_.empty()) candidates_.clear();
      Refresh();
      return false;
    }
    case WindowEventType::kChar:
      if (event.key == kKeyBackspace) {
        // While composing, Backspace edits the composition (the input method's business).
        if (composition_.empty()) {
          DropLastCharacter();
          Refresh();
        }
      } else if (event.key == kKeyReturn) {
        if (!composition_.empty()) return false;  // Enter confirms the composition first
        if (change_) change_(confirmed_);
        finished_ = true;
        // Text input stops, but the renderer and text stay, so GetText still returns the result
        // after finishing.
        if (started_ && window_) window_->StopTextInput();
        started_ = false;
        if (finish_) finish_();
      }
      return false;
    default:
      return true;
  }
}

void CIme::PlaceInputWindow(const CPresentation& presentation) {
  if (!renderer_ || !window_ || !started_) return;
  // Below the last line of the text, across the text area.
  const CTextRenderer::CProperty& property = renderer_->GetProperty();
  float x = 0, y = 0;
  // The world matrix maps the text area's left edge at the bottom of the last line into
  // back-buffer coordinates. The presentation's scale and offset then turn these into window
  // pixels.
  renderer_->GetWorldMatrix().Apply(
      static_cast<float>(property.left),
      static_cast<float>(property.top + renderer_->GetCurrentBottom()), x, y);
  // A scale that is zero or negative is treated as 1.
  const float scale = presentation.scale > 0 ? presentation.scale : 1;
  // Example: x 100 at scale 1.5 with presentation.x 20 gives 170. Width and height are kept at 1
  // pixel or more.
  const int area[4] = {static_cast<int>(std::lround(x * scale)) + presentation.x,
                       static_cast<int>(std::lround(y * scale)) + presentation.y,
                       std::max(1, static_cast<int>(static_cast<float>(property.width) * scale)),
                       std::max(1, static_cast<int>(static_cast<float>(property.size) * scale))};
  // Starting text input again can reset the input method's state: only when the place moved.
  if (std::equal(area, area + 4, placed_)) return;
  std::copy(area, area + 4, placed_);
  window_->StartTextInput(area[0], area[1], area[2], area[3]);
}

}  // namespace sorbeth
