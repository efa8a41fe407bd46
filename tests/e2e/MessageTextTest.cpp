// Message text in whole games run headless: text appearing character by character, click waits,
// overflowing pages, ruby, links, fonts and vertical writing, checked on the captured frames.
#include <gtest/gtest.h>

#include <filesystem>

#include "E2eSupport.h"
#include "base/TextCodec.h"
#include "base/TextEncoding.h"
#include "graphics/BlendRules.h"
#include "support/ImageSupport.h"
#include "tags/text/TextModule.h"
#include "text/FontProperty.h"
#include "text/LinkableTextRenderer.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUtf8Ini = "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=UTF-8\nSAVEPATH=save\n";
constexpr const char* kSjisIni = "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nSAVEPATH=save\n";

// Characters appear one every 50 ms (three frames) by an alpha effect.
constexpr const char* kTypewriter =
    "[scetween mode=add type=in param=alpha diff=255 msec=0 delay=50]\n";

struct CapturedRun {
  GameRun run;
  std::map<int, std::unique_ptr<CSurface>> frames;
  std::string log;
};

// Runs `script` as main.iet of a 320x240 game and captures the frames `at`; the last one ends the
// run.
CapturedRun RunGame(const std::string& script, const std::vector<int>& at,
                    const std::string& input = "# none\n", const char* ini = kUtf8Ini) {
  CE2eGame game({{"system.ini", ini}, {"main.iet", script}});
  const fs::path frames = game.Folder() / "frames";
  fs::create_directories(frames);
  std::string list;
  for (int frame : at) list += (list.empty() ? "" : ",") + std::to_string(frame);
  const fs::path log = game.Folder() / "log.txt";
  CapturedRun result;
  result.run = game.Run({"-frames", std::to_string(at.back()), "-capture", frames.string(),
                         "-capture-at", list, "-log", log.string(), "-loglevel", "3"},
                        input);
  EXPECT_EQ(result.run.status, 0) << result.run.output;
  for (int frame : at) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06d.png", frame);
    result.frames[frame] = LoadImage(frames / name);
    EXPECT_NE(result.frames[frame], nullptr) << "frame " << frame << " missing";
  }
  result.log = ReadFileBytes(log);
  return result;
}

// The pixels that are not black, inside x0 <= x < x1, y0 <= y < y1.
int LitPixels(const CSurface& frame, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20) {
  int lit = 0;
  for (int y = std::max(0, y0); y < std::min(frame.GetHeight(), y1); ++y) {
    const uint8_t* line = frame.GetLine(y);
    for (int x = std::max(0, x0); x < std::min(frame.GetWidth(), x1); ++x) {
      if (line[x * 4] | line[x * 4 + 1] | line[x * 4 + 2]) ++lit;
    }
  }
  return lit;
}

// The box around the lit pixels: {left, top, right, bottom} (exclusive), or all -1.
std::array<int, 4> LitBox(const CSurface& frame) {
  std::array<int, 4> box = {1 << 20, 1 << 20, -1, -1};
  for (int y = 0; y < frame.GetHeight(); ++y) {
    const uint8_t* line = frame.GetLine(y);
    for (int x = 0; x < frame.GetWidth(); ++x) {
      if (!(line[x * 4] | line[x * 4 + 1] | line[x * 4 + 2])) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
             std::max(box[3], y + 1)};
    }
  }
  if (box[2] < 0) box = {-1, -1, -1, -1};
  return box;
}

// The first sentence of a story from the shared Japanese texts, in the file's own bytes.
std::string StorySentence(const char* folder) {
  const std::string text =
      ReadFileBytes(SharedTestData() / "text/aozora" / folder / "127_ruby_150_rashomon.txt");
  // "ある日" in the file's encoding starts the sentence, "。" ends it.
  const std::string start =
      std::string(folder) == "utf8" ? "\u3042\u308b\u65e5" : "\x82\xa0\x82\xe9\x93\xfa";
  const std::string stop = std::string(folder) == "utf8" ? "\u3002" : "\x81\x42";
  const size_t begin = text.find(start);
  if (begin == std::string::npos) return {};
  const size_t end = text.find(stop, begin);
  return text.substr(begin, end + stop.size() - begin);
}

// The page of `sentence` appears a character at a time, a click shows the rest at once, and the
// click wait then waits for the next click.
void ExpectTypedThenCompleted(const std::string& sentence, const char* ini) {
  const std::string script = std::string(kTypewriter) + sentence +
                             "[@]\n[var name=first data=1][@]\n[var name=second data=1][stop]\n";
  // Frame 1 starts the effect at 1016 ms; the twelve characters take 600 ms.
  CapturedRun typed = RunGame(script, {2, 8, 14, 20, 40}, "30 click 5 5\n", ini);
  CapturedRun whole = RunGame(sentence + "[@][stop]\n", {3}, "# none\n", ini);
  const int full = LitPixels(*whole.frames[3]);
  ASSERT_GT(full, 0);
  int previous = 0;
  for (int frame : {2, 8, 14, 20}) {
    const int lit = LitPixels(*typed.frames[frame]);
    EXPECT_GT(lit, previous) << "frame " << frame;
    EXPECT_LT(lit, full) << "frame " << frame;
    previous = lit;
  }
  // The click at frame 30 shows the rest at once; the wait goes on until the next click.
  EXPECT_SAME_FRAME(typed.frames[40], whole.frames[3], "typed-complete");
  EXPECT_EQ(typed.run.Var("first"), "<absent>");
  EXPECT_EQ(typed.run.Var("s.clickskip"), "1");

  CE2eGame game({{"system.ini", ini}, {"main.iet", script}});
  GameRun run = game.Run({"-frames", "50"}, "30 click 5 5\n40 click 5 5\n");
  EXPECT_EQ(run.Var("first"), "1");
  EXPECT_EQ(run.Var("second"), "<absent>");
}

TEST(MessageText, TextAppearsCharacterByCharacterAndAClickCompletesIt) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  ASSERT_EQ(StorySentence("utf8"), "ある日の暮方の事である。");
  // The same story from a Shift_JIS game and from a UTF-8 game.
  for (const auto& [folder, ini] : {std::pair{"sjis", kSjisIni}, std::pair{"utf8", kUtf8Ini}}) {
    SCOPED_TRACE(folder);
    const std::string sentence = StorySentence(folder);
    ASSERT_FALSE(sentence.empty());
    ExpectTypedThenCompleted(sentence, ini);
  }
}

TEST(MessageText, AutoModeWaitsForTheTextBeforeItsDelay) {
  // Twelve characters, one every 50 ms: the text is complete after about 36 frames, and the
  // 100 ms of the auto-mode delay count from there.
  const std::string automode =
      "[var name=s.automodewait data=100][automode allow=1][exec command=automode]";
  CE2eGame typed({{"system.ini", kUtf8Ini},
                  {"main.iet", kTypewriter + automode +
                                   "あいうえおかきくけこさし[@][var name=done data=1][stop]\n"}});
  EXPECT_EQ(typed.Run({"-frames", "30"}).Var("done"), "<absent>");
  EXPECT_EQ(typed.Run({"-frames", "60"}).Var("done"), "1");
  // Text shown at once leaves only the delay.
  CE2eGame atOnce(
      {{"system.ini", kUtf8Ini},
       {"main.iet", automode + "あいうえおかきくけこさし[@][var name=done data=1][stop]\n"}});
  EXPECT_EQ(atOnce.Run({"-frames", "12"}).Var("done"), "1");
}

TEST(MessageText, AShiftJisGameShowsTheSameTextAsAUtf8Game) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  CapturedRun utf8 = RunGame(StorySentence("utf8") + "[@][stop]\n", {3});
  CapturedRun sjis = RunGame(StorySentence("sjis") + "[@][stop]\n", {3}, "# none\n", kSjisIni);
  EXPECT_GT(LitPixels(*utf8.frames[3]), 0);
  EXPECT_SAME_FRAME(sjis.frames[3], utf8.frames[3], "sjis-utf8");
}

// The page `text` as the layout places it: every character's glyph image, as the glyph renderer
// made it on its atlas page, blended by its coverage at the character's place on a black frame.
std::unique_ptr<CSurface> ComposePage(CLinkableTextRenderer& text, int width, int height) {
  text.Update(CMatrix2D(), 255);  // lays the page out and places every character
  auto frame = std::make_unique<CSurface>();
  frame->Init(width, height, ISurface::PIXEL_X8R8G8B8, 0);
  for (const auto& line : text.GetLines()) {
    for (const auto& block : line->GetBlocks()) {
      for (const auto* row : {&block->GetRuby(), &block->GetBase()}) {
        for (const auto& c : *row) {
          if (!c->HasGlyph()) continue;
          auto layer = std::dynamic_pointer_cast<CDisplayObject>(c->GetLayer());
          if (!layer) {
            ADD_FAILURE() << "a character's layer is not a display object";
            return frame;
          }
          float x = 0, y = 0;
          layer->GetWorldMatrix().Apply(0, 0, x, y);
          const int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
          const ISurface& page = *c->GetLayer()->GetImage();
          const CRect clip = c->GetLayer()->GetClip();
          for (int gy = 0; gy < clip.GetHeight(); ++gy) {
            const int fy = top + gy;
            if (fy < 0 || fy >= height) continue;
            const uint8_t* s = page.GetLine(clip.GetY() + gy) + clip.GetX() * 4;
            uint8_t* d = frame->GetLine(fy);
            for (int gx = 0; gx < clip.GetWidth(); ++gx) {
              const int fx = left + gx;
              if (fx < 0 || fx >= width || s[gx * 4 + 3] == 0) continue;
              for (int k = 0; k < 3; ++k) {
                d[fx * 4 + k] = static_cast<uint8_t>(
                    blend::AlphaNormal(d[fx * 4 + k], s[gx * 4 + k], s[gx * 4 + 3]));
              }
            }
          }
        }
      }
    }
  }
  return frame;
}

// A message window's text as a UTF-8 game makes it, styled by `attributes`.
std::shared_ptr<CLinkableTextRenderer> WindowText(const CFontProperty::Attributes& attributes) {
  CTextModule fonts;
  auto text = std::make_shared<CLinkableTextRenderer>(
      fonts.CreateFontRenderer(), std::make_shared<CLayerFactory>(nullptr, nullptr),
      std::make_shared<CSurfaceFactory>());
  text->SetEncoding(kUtf8);
  text->GetFont()->SetEncoding(kUtf8);
  CFontProperty property;
  property.SetFromAttributes(attributes);
  text->SetProperty(property);
  return text;
}

TEST(MessageText, AFinishedPageIsTheGlyphImagesAtTheirLaidOutPlaces) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  const std::string sentence = StorySentence("utf8");
  ASSERT_FALSE(sentence.empty());
  const std::string area = "left=12 top=10 width=290 height=200";
  const std::string rest = "の下で雨やみを待っていた。";
  CapturedRun run = RunGame("[font " + area + "]" + sentence +
                                "[rt][ruby text=らしょうもん]羅生門[/ruby]" + rest + "[@][stop]\n",
                            {3});

  // The same page laid out here, with the fonts a message layer gets.
  auto text = WindowText({{"left", "12"}, {"top", "10"}, {"width", "290"}, {"height", "200"}});
  ASSERT_GE(text->Print(sentence), 0);
  text->NewLine();
  ASSERT_GE(text->PrintUnit("羅生門", "らしょうもん"), 0);
  ASSERT_GE(text->Print(rest), 0);
  ASSERT_GE(text->GetLineIndex(), 2) << "the story's text should wrap onto a third line";
  const std::unique_ptr<CSurface> expected = ComposePage(*text, 320, 240);
  EXPECT_GT(LitPixels(*expected), 0);
  EXPECT_SAME_FRAME(run.frames[3], expected, "page-from-glyphs");
}

TEST(MessageText, AnOverflowingPageContinuesAfterAClickWithNothingLost) {
  // Two lines of four characters a page: the tenth character does not fit.
  const std::string head = "[font width=96 height=64]";
  const std::string text = "あいうえおかきくけこさし";
  const std::string script =
      head + text + "[var name=r system=get_message_tags id=\"\"][@][stop]\n";
  CapturedRun run = RunGame(script, {3, 10}, "5 click 5 5\n");
  EXPECT_EQ(run.run.Var("s.overflowed"), "1");
  EXPECT_NE(run.log.find("メッセージレイヤーがあふれました。(けこさし)"), std::string::npos)
      << run.log;
  // The first page holds the first eight characters, the next one the rest, recorded alone.
  CapturedRun first = RunGame(head + "あいうえおかきく[@][stop]\n", {3});
  CapturedRun rest = RunGame(head + "けこさし[@][stop]\n", {3});
  EXPECT_SAME_FRAME(run.frames[3], first.frames[3], "overflow-first");
  EXPECT_SAME_FRAME(run.frames[10], rest.frames[3], "overflow-rest");
  EXPECT_EQ(run.run.Var("r.size"), "1");
  EXPECT_EQ(run.run.Var("r.0"), "\\\\,けこさし");
}

TEST(MessageText, RubyStandsAboveItsBaseAndFontChangesAreRestored) {
  // The ruby row is the top eight pixels of the line, above the 24-pixel base row.
  CapturedRun ruby = RunGame("[ruby text=かん]漢[/ruby][@][stop]\n", {3});
  CapturedRun plain = RunGame("漢[@][stop]\n", {3});
  EXPECT_GT(LitPixels(*ruby.frames[3], 0, 0, 320, 8), 0);
  EXPECT_EQ(LitPixels(*plain.frames[3], 0, 0, 320, 8), 0);
  EXPECT_EQ(LitPixels(*ruby.frames[3], 0, 8, 320, 240),
            LitPixels(*plain.frames[3], 0, 8, 320, 240));

  // `/font` returns to the style below, whatever the style in between.
  CapturedRun popped = RunGame("[font size=30 color=0xFF0000]大[/font]小[@][stop]\n", {3});
  CapturedRun spelled =
      RunGame("[font size=30 color=0xFF0000]大[font size=24 color=0xFFFFFF]小[@][stop]\n", {3});
  EXPECT_SAME_FRAME(popped.frames[3], spelled.frames[3], "font-restored");
  // With stack=0 the replaced entry is gone: `/font` pops to the one below it.
  CapturedRun replaced =
      RunGame("[font color=0x00FF00][font size=30 stack=0]大[/font]小[@][stop]\n", {3});
  CapturedRun below =
      RunGame("[font color=0x00FF00 size=30]大[font color=0xFFFFFF size=24]小[@][stop]\n", {3});
  EXPECT_SAME_FRAME(replaced.frames[3], below.frames[3], "font-replaced");
}

TEST(MessageText, VerticalTextStandsUprightInColumnsLeftOfItsOrigin) {
  // Vertical lines turn about the text area's origin (260, 20): the first column ends at x 260
  // and the second stands left of it; the twelve characters make a column of eight and one of four.
  const std::string area = "[font left=260 top=20 width=200 height=160";
  const std::string line = "あいうえお、かきくけこ。";
  CapturedRun vertical = RunGame(area + " vertical=1]" + line + "[@][stop]\n", {3});
  const auto v = LitBox(*vertical.frames[3]);
  EXPECT_GT(v[3] - v[1], 2 * (v[2] - v[0]));
  EXPECT_LE(v[2], 260);
  EXPECT_GT(v[2], 260 - 32) << "the first column ends at the text area's left";
  EXPECT_GT(v[0], 260 - 2 * 32);
  EXPECT_GE(v[1], 20);
  EXPECT_LE(v[3], 20 + 200);
  // Every glyph stands as the glyph renderer drew it, where the layout put it.
  auto text = WindowText(
      {{"left", "260"}, {"top", "20"}, {"width", "200"}, {"height", "160"}, {"vertical", "1"}});
  ASSERT_GE(text->Print(line), 0);
  EXPECT_SAME_FRAME(vertical.frames[3], ComposePage(*text, 320, 240), "vertical-from-glyphs");
}

TEST(MessageText, ALinkRunsItsTargetWhenClickedAtItsPosition) {
  const std::string script =
      "[link label=target]リンク[/link]です。[@]\n[var name=advanced data=1][stop]\n"
      "*target\n[var name=jumped data=1][stop]\n";
  CE2eGame game({{"system.ini", kUtf8Ini}, {"main.iet", script}});
  GameRun onLink = game.Run({"-frames", "12"}, "5 move 30 20\n8 click 30 20\n");
  EXPECT_EQ(onLink.Var("jumped"), "1");
  EXPECT_EQ(onLink.Var("advanced"), "<absent>");
  // Past the link's characters a click only ends the click wait.
  GameRun offLink = game.Run({"-frames", "12"}, "5 move 140 20\n8 click 140 20\n");
  EXPECT_EQ(offLink.Var("jumped"), "<absent>");
  EXPECT_EQ(offLink.Var("advanced"), "1");
  // Pointing at the link lights its highlight.
  CapturedRun idle = RunGame(script, {20});
  CapturedRun hovered = RunGame(script, {20}, "2 move 30 20\n");
  EXPECT_GT(LitPixels(*hovered.frames[20], 0, 0, 72, 40),
            LitPixels(*idle.frames[20], 0, 0, 72, 40));
  EXPECT_EQ(LitPixels(*hovered.frames[20], 80, 0, 320, 240),
            LitPixels(*idle.frames[20], 80, 0, 320, 240));
}

TEST(MessageText, BadTextTagsLogOneLineEachAndTheGameGoesOn) {
  CapturedRun run = RunGame(
      "[/ruby][ruby text=a][ruby text=b]x[/ruby][/font][/chgmsg][link label=x]y[rp]"
      "[font width=48]xy abcdefghijkl z"
      "[var name=done data=1][stop]\n",
      {3});
  EXPECT_EQ(run.run.Var("done"), "1");
  for (const char* line :
       {"main.iet(1): [/ruby] 対になるrubyタグが見つかりません。",
        "main.iet(1): [ruby] rubyタグは二重にできません。",
        "main.iet(1): [/font] 対になるfontタグが見つかりません。",
        "main.iet(1): [/chgmsg] "
        "対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは  です。",
        "main.iet(1): [rp] linkタグが閉じられないままページが終わりました。",
        "main.iet(1): このシナリオブロックは単体で一行に収まらないため無視されます。"
        "(abcdefghijkl z)"}) {
    EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
  }
}

TEST(MessageText, ThePageRecordKeepsWhatBuiltThePageAndStartsAgainAtANewPage) {
  CapturedRun run = RunGame(
      "[font color=0xFF0000]赤[ruby text=あお]青[/ruby][rt][font width=48]xy abcdefghijkl[/font]"
      "[var name=a system=get_message_tags id=\"\"][rp]"
      "[var name=b system=get_message_tags id=\"\" allfont=1]白"
      "[var name=c system=get_message_tags id=\"\"][stop]\n",
      {2});
  // The text before a unit too wide for a line was shown, so the record keeps it.
  const std::vector<std::string> page = {"FONT", "\\\\,赤", "ruby,text,あお", "\\\\,青", "/ruby",
                                         "rt",   "FONT",    "\\\\,xy ",       "/font"};
  ASSERT_EQ(run.run.Var("a.size"), std::to_string(page.size()));
  for (size_t i = 0; i < page.size(); ++i) {
    const std::string entry = run.run.Var("a." + std::to_string(i));
    if (page[i] == "FONT") {
      EXPECT_EQ(entry.rfind("font,", 0), 0u) << i << ": " << entry;
    } else {
      EXPECT_EQ(entry, page[i]) << i;
    }
  }
  // The new page starts from the styles in force at `rp` (the default and the red one), with an
  // empty record.
  ASSERT_EQ(run.run.Var("b.size"), "2");
  EXPECT_EQ(run.run.Var("b.0").rfind("font,", 0), 0u);
  EXPECT_NE(run.run.Var("b.1").find("color,0xFF0000"), std::string::npos) << run.run.Var("b.1");
  EXPECT_EQ(run.run.Var("c.size"), "1");
  EXPECT_EQ(run.run.Var("c.0"), "\\\\,白");
}

TEST(MessageText, ChgmsgSelectsLayersAndTheStackReturns) {
  CapturedRun run = RunGame(
      "[var name=a data=$s.current_message_layer][chgmsg id=win][var name=b "
      "data=$s.current_message_layer][chgmsg][var name=c data=$s.current_message_layer]"
      "[/chgmsg][var name=d data=$s.current_message_layer][/chgmsg][var name=e "
      "data=$s.current_message_layer][var name=w system=get_message_layer_width][stop]\n",
      {2});
  EXPECT_EQ(run.run.Var("a"), "");
  EXPECT_EQ(run.run.Var("b"), "win");
  EXPECT_NE(run.run.Var("c"), "win");
  EXPECT_NE(run.run.Var("c"), "");
  EXPECT_EQ(run.run.Var("d"), "win");
  EXPECT_EQ(run.run.Var("e"), "");
  EXPECT_EQ(run.run.Var("w"), "640");
}

}  // namespace
}  // namespace sorbeth::test
