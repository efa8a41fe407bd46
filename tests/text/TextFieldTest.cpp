// The text field and the input-method entry driven by window events: editing, the change handler
// before each character, Enter's first second and its single finish, the 1023-character limit,
// invalid UTF-8 from the desktop, pasting, and the entry's lines in its message layer.
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "base/TextCodec.h"
#include "platform/fontconfig/FontFinder.h"
#include "text/Ime.h"
#include "text/TextField.h"

namespace sorbeth::test {
namespace {

// Stands in for the window: records whether text input is on, the area last given, how many times
// input started, and serves `clipboard` for pastes.
class CFakeTextInput : public ITextInputWindow {
 public:
  void StartTextInput(int left, int top, int width, int height) override {
    active = true;
    area = {left, top, width, height};
    ++starts;
  }
  void StopTextInput() override { active = false; }
  bool IsTextInputActive() const override { return active; }
  // Copies the clipboard out and returns true only when it is empty, matching the false-on-success
  // results the tests assert for `Init` and `Select`.
  bool GetClipboardText(std::string& utf8) override {
    utf8 = clipboard;
    return clipboard.empty();
  }
  bool active = false;
  std::array<int, 4> area{};
  int starts = 0;
  std::string clipboard;
};

// Builds an event with only type, key and text set; every other field keeps its default.
WindowEvent Event(WindowEventType type, int key = 0, std::string text = {}) {
  WindowEvent e;
  e.type = type;
  e.key = key;
  e.text = std::move(text);
  return e;
}

// Every field made here shares the one fake window, clock and recorders, so a second field in a
// test appends to the same `changes_` and `finishes_`.
class TextFieldTest : public ::testing::Test {
 protected:
  std::unique_ptr<CTextField> Make(TextEncoding encoding = kUtf8) {
    CTextFieldSetup setup;
    setup.window = &window_;
    setup.faces = std::make_shared<CFallbackFaces>(std::make_shared<CFontconfigFinder>());
    setup.layers = std::make_shared<CLayerFactory>(nullptr, nullptr);
    setup.surfaces = std::make_shared<CSurfaceFactory>();
    // The clock reads `now_` on each call, so a test moves time by changing `now_` between events.
    setup.clock = [this] { return now_; };
    setup.encoding = encoding;
    auto field = std::make_unique<CTextField>(std::move(setup));
    field->SetChangeHandler([this](const std::string& text) { changes_.push_back(text); });
    field->SetFinishHandler([this] { ++finishes_; });
    return field;
  }
  void Send(CTextField& field, WindowEventType type, int key = 0, std::string text = {}) {
    field.OnMessage(Event(type, key, std::move(text)));
  }

  CFakeTextInput window_;
  uint32_t now_ = 5000;
  std::vector<std::string> changes_;
  int finishes_ = 0;
};

// Traced: the handler gets "ab" before "c" is taken, "abc" before "d", and "abcd" before the
// backspace (key 8), which leaves "abc".
TEST_F(TextFieldTest, TheChangeHandlerSeesTheTextBeforeEachCharacter) {
  auto field = Make();
  ASSERT_FALSE(field->Init(10, 20, 200, 24, "ab"));
  EXPECT_TRUE(window_.active);
  EXPECT_EQ(window_.area, (std::array<int, 4>{10, 20, 200, 24}));
  Send(*field, WindowEventType::kTextInput, 0, "cd");
  Send(*field, WindowEventType::kChar, 8);
  EXPECT_EQ(changes_, (std::vector<std::string>{"ab", "abc", "abcd"}));
  EXPECT_EQ(field->GetText(), "abc");
}

// `now_` is 5000 at `Init`; Enter at 6000 is ignored, Enter at 6001 finishes, and the four further
// Enters of the held key add no finish.
TEST_F(TextFieldTest, EnterFinishesOnlyAfterTheFirstSecondAndOnce) {
  auto field = Make();
  ASSERT_FALSE(field->Init(0, 0, 100, 20, ""));
  now_ += 1000;  // exactly one second: not more
  Send(*field, WindowEventType::kChar, 13);
  EXPECT_EQ(finishes_, 0);
  now_ += 1;
  for (int i = 0; i < 5; ++i) Send(*field, WindowEventType::kChar, 13);  // Enter held down
  EXPECT_EQ(finishes_, 1);
  EXPECT_TRUE(field->IsFinished());
  EXPECT_FALSE(window_.active);
  // After the finish the field takes nothing more.
  Send(*field, WindowEventType::kTextInput, 0, "x");
  EXPECT_EQ(field->GetText(), "");
}

// The key-downs 17 then 86 paste the clipboard; 10000 characters are cut to 1023, and later typing
// adds nothing once the limit is reached.
TEST_F(TextFieldTest, AtMost1023CharactersFromTypingAndPasting) {
  auto field = Make();
  ASSERT_FALSE(field->Init(0, 0, 100, 20, ""));
  window_.clipboard = std::string(10000, 'x');
  Send(*field, WindowEventType::kKeyDown, 17);
  Send(*field, WindowEventType::kKeyDown, 86);
  EXPECT_EQ(field->Editor().Text().size(), 1023u);
  Send(*field, WindowEventType::kTextInput, 0, "yz");
  EXPECT_EQ(field->GetText(), std::string(1023, 'x'));
  field->Draw();  // the caret at the end of a long text scrolls the field without fault
  // A paste stops at the first line break.
  auto second = Make();
  ASSERT_FALSE(second->Init(0, 0, 100, 20, ""));
  window_.clipboard = "one\r\ntwo";
  Send(*second, WindowEventType::kKeyDown, 17);
  Send(*second, WindowEventType::kKeyDown, 86);
  EXPECT_EQ(second->GetText(), "one");
}

// Each case passes the same bytes through the lenient decoder's round trip and through a field,
// and both must keep exactly `kept`: bad bytes are dropped, not replaced.
TEST_F(TextFieldTest, InvalidUtf8FromTheDesktopIsDropped) {
  const struct {
    std::string in;
    std::string kept;
  } cases[] = {
      {"a\xFF"
       "b",
       "ab"},
      {"\x80\x80", ""},
      {"\xE3\x81", ""},                                  // cut short
      {"\xC0\xAF", ""},                                  // overlong
      {"\xED\xA0\x80", ""},                              // a surrogate
      {"\xE3\x81\x82\xF4\x90\x80\x80", "\xE3\x81\x82"},  // past U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeUtf8(DecodeUtf8Lenient(c.in)), c.kept);
    auto field = Make();
    ASSERT_FALSE(field->Init(0, 0, 100, 20, ""));
    Send(*field, WindowEventType::kTextInput, 0, c.in);
    EXPECT_EQ(field->GetText(), c.kept);
    field->Draw();
  }
}

// The field stores Shift-JIS while events carry UTF-8; key 37 steps the caret back one character,
// and a second `Init` with empty text keeps "日本" and the caret, so "x" lands between the two.
TEST_F(TextFieldTest, ReplacingKeepsTheTextAndMovesTheInputArea) {
  auto field = Make(kShiftJis);
  ASSERT_FALSE(field->Init(0, 0, 100, 20, ""));
  Send(*field, WindowEventType::kTextInput, 0, "日本");
  Send(*field, WindowEventType::kKeyDown, 37);
  ASSERT_FALSE(field->Init(50, 60, 200, 40, ""));
  EXPECT_EQ(window_.area, (std::array<int, 4>{50, 60, 200, 40}));
  Send(*field, WindowEventType::kTextInput, 0, "x");
  EXPECT_EQ(field->GetText(), Utf8ToGameText("日x本", kShiftJis));
  field->Draw();
}

// Extreme rectangles, including a negative width and sums that would overflow `int`, still let
// `Init` succeed, the text grow and `Draw` run.
TEST_F(TextFieldTest, AnyRectangleAScenarioGivesIsDrawnWithinBounds) {
  const std::array<int, 4> rects[] = {
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, -5, 0}, {0, 0, 0, 0}};
  for (const auto& r : rects) {
    auto field = Make();
    ASSERT_FALSE(field->Init(r[0], r[1], r[2], r[3], "abc"));
    Send(*field, WindowEventType::kTextInput, 0, "def");
    field->Draw();
    EXPECT_EQ(field->GetText(), "abcdef");
  }
}

// Without a window `Init` reports failure and the initial text is not taken.
TEST_F(TextFieldTest, NoWindowNoField) {
  CTextFieldSetup setup;
  CTextField field(setup);
  EXPECT_TRUE(field.Init(0, 0, 100, 20, "abc"));
  EXPECT_EQ(field.GetText(), "");
}

// The entry's page: confirmed text, the composition underlined, then "_".
class CRecordingRenderer : public CTextRenderer {
 public:
  // Null renderer parts are enough because `Print`, `ClearPage` and `NewLine` are overridden only
  // to record what the entry prints.
  CRecordingRenderer() : CTextRenderer(nullptr, nullptr) {}
  int Print(std::string_view text, size_t*) override {
    // Appends "/u" when the current property is underlined, so the expected vectors show which
    // piece was the composition.
    printed.push_back(std::string(text) + ((GetProperty().style & kStyleUnderline) ? "/u" : ""));
    return 0;
  }
  void ClearPage(const EffectList&) override { printed.clear(); }
  void NewLine() override { printed.push_back("\n"); }
  std::vector<std::string> printed;
};

// Traced: the page is confirmed text, composition, "_"; with candidates the selected one replaces
// the composition and each candidate follows on a new line with a space, the selected in brackets.
// The invalid byte after "科" is dropped on confirming, and of the two later Enters only one
// finishes.
TEST(ImeEntry, PrintsConfirmedTextCompositionAndCandidates) {
  CFakeTextInput window;
  auto renderer = std::make_shared<CRecordingRenderer>();
  CIme ime(&window, kUtf8);
  std::vector<std::string> changes;
  int finishes = 0;
  ime.Init(renderer, 0, 0, "あ");
  ime.SetChangeHandler([&](const std::string& text) { changes.push_back(text); });
  ime.SetFinishHandler([&] { ++finishes; });
  EXPECT_TRUE(window.active);
  EXPECT_EQ(renderer->printed, (std::vector<std::string>{"あ", "/u", "_"}));
  ime.OnMessage(Event(WindowEventType::kTextEditing, 0, "か"));
  EXPECT_EQ(renderer->printed, (std::vector<std::string>{"あ", "か/u", "_"}));
  ime.SetCandidates({"可", "科"}, 1);
  EXPECT_EQ(renderer->printed, (std::vector<std::string>{"あ", "科/u", "\n", "可 ", "[科] "}));
  // Enter while composing is the input method's.
  ime.OnMessage(Event(WindowEventType::kChar, 13));
  EXPECT_EQ(finishes, 0);
  ime.OnMessage(Event(WindowEventType::kTextInput, 0, "科\xFF"));
  EXPECT_EQ(renderer->printed, (std::vector<std::string>{"あ科", "/u", "_"}));
  ime.OnMessage(Event(WindowEventType::kChar, 13));
  ime.OnMessage(Event(WindowEventType::kChar, 13));
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(changes.back(), "あ科");
  EXPECT_FALSE(window.active);
}

// In Shift-JIS "語" takes two bytes, so 1023 characters are 2046 bytes, and one backspace removes a
// whole character, two bytes.
TEST(ImeEntry, KeepsAtMost1023Characters) {
  CFakeTextInput window;
  auto renderer = std::make_shared<CRecordingRenderer>();
  CIme ime(&window, kShiftJis);
  ime.Init(renderer, 0, 0, "");
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "語";
  ime.OnMessage(Event(WindowEventType::kTextInput, 0, many));
  EXPECT_EQ(ime.GetText().size(), 1023u * 2);
  ime.OnMessage(Event(WindowEventType::kChar, 8));
  EXPECT_EQ(ime.GetText().size(), 1022u * 2);
}

}  // namespace
}  // namespace sorbeth::test
