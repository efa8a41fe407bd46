/*
 * Runs a one-line text input drawn into its own layer. Init creates the surface and layer and
 * opens the desktop's text input over the field. OnMessage turns typed text, input-method
 * compositions and editing keys into edits of the editor. Draw repaints the surface only when the
 * text changed or the caret blinks. Text is kept as code points and converted from and to the
 * game's encoding at Init and GetText; the change handler runs before each edit, so it sees the
 * text as it stood before.
 */
#include "text/TextField.h"

#include <algorithm>
#include <cmath>

#include "base/TextCodec.h"
#include "platform/KeyCodes.h"

namespace sorbeth {
namespace {

constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
constexpr int kKeyV = 86;
// The most glyphs kept; a field shows few distinct characters, a paste may bring many.
constexpr size_t kMaxCachedGlyphs = 2048;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kMaxDrawnWidth = 8192;
constexpr int kMaxDrawnHeight = 1024;

}  // namespace

CTextField::CTextField(CTextFieldSetup setup) : setup_(std::move(setup)) {}

// Text input is stopped only when Init got as far as creating the field.
CTextField::~CTextField() {
  if (created_ && setup_.window) setup_.window->StopTextInput();
}

bool CTextField::Init(int left, int top, int width, int height, const std::string& defaultText) {
  // A later Init only moves the field and may replace the text; the creation time used by the
  // Enter delay stays that of the first.
  if (!created_) {
    if (!setup_.window || !setup_.layers || !setup_.surfaces) return true;
    surface_ = setup_.surfaces->Create();
    layer_ = setup_.layers->Create();
    if (!surface_ || !layer_) return true;
    created_ = true;
    createdAt_ = caretSince_ = Now();
  }
  left_ = left, top_ = top, width_ = width, height_ = height;
  // The desktop's input method opens its windows over the field.
  setup_.window->StartTextInput(left, top, width, height);
  if (!defaultText.empty()) {
    editor_.SetText(DecodeUtf8Lenient(GameTextToUtf8(defaultText, setup_.encoding)));
  }
  dirty_ = true;
  return false;
}

std::string CTextField::GetText() const {
  if (!created_) return {};
  return Utf8ToGameText(editor_.TextUtf8(), setup_.encoding);
}

void CTextField::Changing() {
  if (change_) change_(GetText());
  dirty_ = true;
  caretSince_ = Now();
}

void CTextField::Finish() {
  finished_ = true;
  if (setup_.window) setup_.window->StopTextInput();
  if (finish_) finish_();
}

bool CTextField::OnMessage(const WindowEvent& event) {
  if (!created_ || finished_) return true;
  switch (event.type) {
    case WindowEventType::kTextInput:
      for (char32_t c : DecodeUtf8Lenient(event.text)) {
        // Control characters and DEL are not inserted.
        if (c < 0x20 || c == 0x7F) continue;
        Changing();
        // A full field takes nothing more; the handler has seen its text.
        if (!editor_.Insert(c)) break;
      }
      composition_.clear();
      return false;
    case WindowEventType::kTextEditing:
      composition_ = DecodeUtf8Lenient(event.text);
      if (composition_.size() > CTextFieldEditor::kMaxCharacters)
        composition_.resize(CTextFieldEditor::kMaxCharacters);
      dirty_ = true;
      return false;
    case WindowEventType::kChar:
      // While the input method composes, Enter and Backspace are its own.
      if (!composition_.empty()) return false;
      Changing();
      if (event.key == kKeyReturn) {
        // Enter ends input only once the delay since creation has passed and a finish handler is
        // set; otherwise it changes nothing.
        if (Now() - createdAt_ > kEnterDelayMilliseconds && finish_) Finish();
      } else if (event.key == kKeyBackspace) {
        editor_.Backspace();
      }
      return false;
    case WindowEventType::kKeyDown:
      return OnKeyDown(event);
    case WindowEventType::kKeyUp:
      if (event.key == kKeyControl) control_ = false;
      if (event.key == kKeyShift) shift_ = false;
      return true;
    case WindowEventType::kFocus:
      // Losing focus clears the modifiers, since their key-up may go to another window and Ctrl or
      // Shift would otherwise stay held.
      if (!event.focused) control_ = shift_ = false;
      return true;
    default:
      return true;
  }
}

bool CTextField::OnKeyDown(const WindowEvent& event) {
  // System keys belong to the window (Alt+F4 closes the game, Alt+Enter switches full screen).
  if (event.alt) return false;
  if (!composition_.empty()) return false;  // the input method is using the keys
  const size_t caret = editor_.Caret();
  const size_t length = editor_.Text().size();
  switch (event.key) {
    case kKeyControl:
      control_ = true;
      break;
    case kKeyShift:
      shift_ = true;
      break;
    case kKeyLeft:
      editor_.MoveLeft();
      break;
    case kKeyRight:
      editor_.MoveRight();
      break;
    case kKeyHome:
      editor_.Home();
      break;
    case kKeyEnd:
      editor_.End();
      break;
    case kKeyDelete:
      editor_.Delete();
      break;
    case kKeyV:
      if (control_) Paste();
      break;
    case kKeyInsert:
      if (shift_) Paste();
      break;
    default:
      break;
  }
  // Keys that move nothing, such as Delete at the end, leave the surface as it is; apart from
  // paste, these keys edit without calling the change handler.
  if (editor_.Caret() != caret || editor_.Text().size() != length) {
    dirty_ = true;
    caretSince_ = Now();
  }
  return false;
}

void CTextField::Paste() {
  std::string clipboard;
  if (!setup_.window || setup_.window->GetClipboardText(clipboard)) return;
  // The paste is one typed character (Ctrl+V) as far as the change handler goes.
  Changing();
  editor_.Paste(DecodeUtf8Lenient(clipboard));
}

const CTextField::CGlyph& CTextField::Glyph(char32_t character, int size) {
  // The whole cache is dropped on a new size or when it is full, so a reference it returns is used
  // before the next call.
  if (size != glyphSize_ || glyphs_.size() >= kMaxCachedGlyphs) {
    glyphs_.clear();
    glyphSize_ = size;
  }
  auto [it, inserted] = glyphs_.try_emplace(character);
  CGlyph& glyph = it->second;
  if (!inserted) return glyph;
  CGlyphBitmap bitmap;
  if (!setup_.faces || setup_.faces->Render(character, size, bitmap)) {
    glyph.advance = size / 2;  // a character no installed face has shows as a gap
    return glyph;
  }
  glyph.advance = std::max(0, bitmap.advance);
  glyph.left = bitmap.left;
  glyph.top = bitmap.top;
  // A bitmap without bits gives an advance only, with no coverage.
  glyph.width = bitmap.bits ? std::max(0, bitmap.width) : 0;
  glyph.rows = bitmap.bits ? std::max(0, bitmap.rows) : 0;
  glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
  const int bytes = bitmap.bytesPerPixel == 4 ? 4 : 1;
  for (int y = 0; y < glyph.rows; ++y) {
    const uint8_t* row = bitmap.bits + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      // Colour glyphs (B, G, R, A) count by their alpha.
      glyph.coverage[static_cast<size_t>(y) * glyph.width + x] =
          row[x * bytes + (bytes == 4 ? 3 : 0)];
    }
  }
  return glyph;
}

void CTextField::DrawGlyph(ISurface& surface, const CGlyph& glyph, int x, int size) {
  const int width = surface.GetWidth(), height = std::min(surface.GetHeight(), size);
  for (int gy = 0; gy < glyph.rows; ++gy) {
    const int y = glyph.top + gy;
    if (y < 0 || y >= height) continue;
    uint8_t* line = surface.GetLine(y);
    if (!line) continue;
    for (int gx = 0; gx < glyph.width; ++gx) {
      const int px = x + glyph.left + gx;
      if (px < 0 || px >= width) continue;
      const int coverage = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx];
      if (coverage == 0) continue;
      // Black text over what is there.
      uint8_t* pixel = line + static_cast<ptrdiff_t>(px) * 4;
      for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<uint8_t>(pixel[c] * (255 - coverage) / 255);
    }
  }
}

void CTextField::Render(bool caretOn) {
  const float scale = presentation_.scale > 0 ? presentation_.scale : 1;
  // A scenario may ask for any size: the picture is held to what a screen can show.
  auto pixels = [scale](int client, int most) {
    return static_cast<int>(
        std::clamp(std::lround(static_cast<double>(client) / scale), 1L, static_cast<long>(most)));
  };
  // At scale 2 a field 800 wide is drawn 400 pixels wide, at least 1 and at most 8192; the layer
  // is placed by the same scale, floored.
  const int width = pixels(width_, kMaxDrawnWidth), height = pixels(height_, kMaxDrawnHeight);
  if (surface_->GetWidth() != width || surface_->GetHeight() != height ||
      surface_->GetPixelBits() != ISurface::PIXEL_X8R8G8B8) {
    surface_->Init(width, height, ISurface::PIXEL_X8R8G8B8, 0);
  }
  layer_->SetLeft(static_cast<int>(
      std::clamp(std::floor((static_cast<double>(left_) - presentation_.x) / scale), -1e9, 1e9)));
  layer_->SetTop(static_cast<int>(
      std::clamp(std::floor((static_cast<double>(top_) - presentation_.y) / scale), -1e9, 1e9)));
  // Glyphs are rendered at the surface height, held to 255.
  const int size = std::min(height, 255);

  // The text as shown: the confirmed text with the composition at the caret.
  const std::u32string& text = editor_.Text();
  const size_t caret = editor_.Caret();
  int caretX = 0, compositionEnd = 0;
  // Advances are summed from the start each time, so caretX is the caret's distance from the
  // text's left edge.
  for (size_t i = 0; i < caret; ++i) caretX += Glyph(text[i], size).advance;
  compositionEnd = caretX;
  for (char32_t c : composition_) compositionEnd += Glyph(c, size).advance;
  // Scrolled so that the caret stays inside the field.
  if (compositionEnd - scroll_ > width - 1) scroll_ = compositionEnd - (width - 1);
  if (caretX < scroll_) scroll_ = caretX;

  surface_->Lock();
  surface_->Fill(static_cast<int>(kWhite));
  int x = -scroll_;
  auto draw = [&](char32_t c) {
    const CGlyph& glyph = Glyph(c, size);
    if (x + glyph.advance > 0 && x < width) DrawGlyph(*surface_, glyph, x, size);
    x += glyph.advance;
  };
  // Text before the caret is always walked to keep x right, though draw skips glyphs outside the
  // surface; text after it stops once past the right edge.
  for (size_t i = 0; i < caret; ++i) draw(text[i]);
  const int underlineStart = x;
  for (char32_t c : composition_) draw(c);
  const int underlineEnd = x;
  for (size_t i = caret; i < text.size() && x < width; ++i) draw(text[i]);

  auto pixel = [&](int px, int py) {
    if (px < 0 || px >= width || py < 0 || py >= height) return;
    if (uint8_t* line = surface_->GetLine(py)) {
      uint8_t* p = line + static_cast<ptrdiff_t>(px) * 4;
      p[0] = p[1] = p[2] = 0;
    }
  };
  // The composition is underlined in the bottom row, clipped to the surface.
  for (int px = std::max(0, underlineStart); px < std::min(width, underlineEnd); ++px)
    pixel(px, height - 1);
  if (caretOn) {
    // The caret is a full-height column just after the composition.
    for (int py = 0; py < height; ++py) pixel(compositionEnd - scroll_, py);
  }
  surface_->Unlock();
  layer_->SetImage(surface_);
}

void CTextField::Draw() {
  if (!created_ || finished_) return;
  // The caret shows for one blink period and hides for the next, counted from creation or the last
  // edit or caret move.
  const bool caretOn = ((Now() - caretSince_) / kCaretBlinkMilliseconds) % 2 == 0;
  if (dirty_ || caretOn != caretShown_) {
    Render(caretOn);
    dirty_ = false;
    caretShown_ = caretOn;
  }
  // The layer is drawn on every call, even when nothing was repainted.
  layer_->Draw(CMatrix2D(), 255);
}

}  // namespace sorbeth
