// Text from the desktop (typed text, the input method's composition, the clipboard) and the
// editing keys, fed to the text field and to the input-method entry.
#include <memory>

#include "FuzzInput.h"
#include "text/Ime.h"
#include "text/TextField.h"

using namespace sorbeth;

namespace {

class CClipboard : public ITextInputWindow {
 public:
  void StartTextInput(int, int, int, int) override {}
  void StopTextInput() override {}
  bool IsTextInputActive() const override { return true; }
  bool GetClipboardText(std::string& utf8) override {
    utf8 = text;
    return text.empty();
  }
  std::string text;
};

// Keeps what the entry prints without laying it out.
class CPage : public CTextRenderer {
 public:
  CPage() : CTextRenderer(nullptr, nullptr) {}
  int Print(std::string_view text, size_t*) override {
    printed += text.size();
    return 0;
  }
  void ClearPage(const EffectList&) override { printed = 0; }
  size_t printed = 0;
};

}  // namespace

// Input: a mode byte (bit 0: Shift_JIS or UTF-8 game), then one event a line: "t TEXT" typed,
// "c TEXT" composition, "p TEXT" clipboard pasted with Ctrl+V, "k CODE" a key down, "h CODE" a
// typed control character, "d" drawn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TextEncoding encoding = (data[0] & 1) ? kUtf8 : kShiftJis;
  std::string_view rest = fuzz::AsText(data + 1, size - 1);
  CClipboard window;
  CTextFieldSetup setup;
  setup.window = &window;
  setup.layers = std::make_shared<CLayerFactory>(nullptr, nullptr);
  setup.surfaces = std::make_shared<CSurfaceFactory>();
  uint32_t now = 0;
  setup.clock = [&now] { return now; };
  setup.encoding = encoding;
  CTextField field(setup);
  fuzz::Require(!field.Init(0, 0, 64, 12, ""), "a field with a window is made");
  auto page = std::make_shared<CPage>();
  CIme ime(&window, encoding);
  ime.Init(page, 0, 0, "");
  int finishes = 0;
  field.SetFinishHandler([&finishes] { ++finishes; });
  ime.SetFinishHandler([&finishes] { ++finishes; });

  for (std::string_view line : fuzz::SplitInput(rest, "\n", 4096)) {
    if (line.size() < 2) continue;
    const std::string_view arg = line.substr(2);
    WindowEvent e;
    switch (line[0]) {
      case 't':
        e.type = WindowEventType::kTextInput;
        e.text = std::string(arg);
        break;
      case 'c':
        e.type = WindowEventType::kTextEditing;
        e.text = std::string(arg);
        break;
      case 'p':
        window.text = std::string(arg);
        e.type = WindowEventType::kKeyDown;
        e.key = 17;
        field.OnMessage(e);
        e.key = 86;
        break;
      case 'k':
      case 'h':
        e.type = line[0] == 'k' ? WindowEventType::kKeyDown : WindowEventType::kChar;
        e.key = arg.empty() ? 0 : static_cast<unsigned char>(arg[0]);
        now += 400;
        break;
      case 'd':
        field.Draw();
        continue;
      default:
        continue;
    }
    field.OnMessage(e);
    ime.OnMessage(e);
    fuzz::Require(field.Editor().Text().size() <= CTextFieldEditor::kMaxCharacters,
                  "the field holds at most 1023 characters");
  }
  field.Draw();
  fuzz::Require(finishes <= 2, "each input finishes once");
  return 0;
}
