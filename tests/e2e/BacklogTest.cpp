// The backlog in whole games run headless: pages kept at `rp` and shown again in the backlog
// layer with their styles, paging with the wheel, voices played again from the backlog, and the
// settings of the `backlog`, `writebacklog` and `rp` tags as the scripts read them back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "E2eSupport.h"
#include "sound/SoundFixtures.h"
#include "support/ImageSupport.h"

namespace sorbeth::test {
namespace {

using Files = std::map<std::string, std::string>;

// A 320 x 240 game of `main.iet` and the `more` files.
CE2eGame Game(const std::string& script, Files more = {}) {
  more["system.ini"] = "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=UTF-8\nSAVEPATH=save\n";
  more["main.iet"] = script;
  return CE2eGame(more);
}

// The story's page moves off the screen while the backlog shows.
constexpr const char* kStoryHides =
    "[scetween mode=add type=hide param=entiretop diff=1000 msec=0]"
    "[scetween mode=add type=show param=entiretop diff=-1000 msec=0]";

// Runs `game` and returns the frames captured at `at` (the last one ends the run).
std::map<int, std::unique_ptr<CSurface>> Capture(CE2eGame& game, const std::vector<int>& at,
                                                 const std::string& input = "# none\n") {
  const std::filesystem::path folder = game.Folder() / "frames";
  std::string list;
  for (int frame : at) list += (list.empty() ? "" : ",") + std::to_string(frame);
  GameRun run = game.Run(
      {"-frames", std::to_string(at.back()), "-capture", folder.string(), "-capture-at", list},
      input);
  EXPECT_EQ(run.status, 0) << run.output;
  std::map<int, std::unique_ptr<CSurface>> frames;
  for (int frame : at) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06d.png", frame);
    frames[frame] = LoadImage(folder / name);
    if (!frames[frame]) ADD_FAILURE() << "frame " << frame << " missing\n" << run.output;
  }
  return frames;
}

// The page `text` written straight into the backlog's message layer.
std::unique_ptr<CSurface> BacklogLayerShowing(const std::string& text) {
  CE2eGame game = Game("[chgmsg id=backlog]" + text + "[@][stop]");
  return std::move(Capture(game, {3})[3]);
}

bool Lit(const CSurface& frame) {
  for (int y = 0; y < frame.GetHeight(); ++y) {
    const uint8_t* line = frame.GetLine(y);
    for (int x = 0; x < frame.GetWidth() * 4; ++x) {
      if ((x % 4) != 3 && line[x]) return true;
    }
  }
  return false;
}

TEST(Backlog, PagesComeBackWithTheirStylesAndTheWheelPagesThroughThem) {
  // The second page begins inside the red font of the first and closes it.
  const std::string story = std::string(kStoryHides) +
                            "[backlog allow=1][font size=30 color=0xFF0000]大[@][rp]"
                            "小[/font]白[@][rp]終[@][stop]";
  CE2eGame game = Game(story);
  // Two clicks reach the third page; the wheel opens the backlog on the newest kept page, goes
  // back one, tries to go past the oldest, comes forward and closes past the newest.
  const std::string input =
      "5 click 300 230\n10 click 300 230\n15 wheel up\n25 wheel up\n30 wheel up\n"
      "35 wheel down\n40 wheel down\n";
  auto frames = Capture(game, {12, 20, 28, 33, 38, 45}, input);

  const auto secondPage = BacklogLayerShowing("[font size=30 color=0xFF0000]小[/font]白");
  const auto firstPage = BacklogLayerShowing("[font size=30 color=0xFF0000]大");
  ASSERT_TRUE(secondPage && Lit(*secondPage));
  EXPECT_SAME_FRAME(frames[20], secondPage, "backlog-second-page");
  EXPECT_SAME_FRAME(frames[28], firstPage, "backlog-first-page");
  EXPECT_SAME_FRAME(frames[33], firstPage, "backlog-past-the-oldest");
  EXPECT_SAME_FRAME(frames[38], secondPage, "backlog-forward");
  // Closed: the story's page is back as it was before the backlog opened.
  EXPECT_SAME_FRAME(frames[45], frames[12], "backlog-closed");
  EXPECT_TRUE(Lit(*frames[12]));
}

TEST(Backlog, APageKeptWithoutFontsShowsInTheBacklogLayersOwnStyle) {
  // The newest page is shown (with its styles) before the one kept without them.
  CE2eGame game = Game(std::string(kStoryHides) +
                       "[backlog allow=1 includefont=0][font size=30 color=0xFF0000]"
                       "大[@][rp][backlog includefont=1]緑[@][rp]終[@][stop]");
  auto frames =
      Capture(game, {20, 28}, "5 click 300 230\n10 click 300 230\n15 key 38\n25 key 38\n");
  EXPECT_SAME_FRAME(frames[20], BacklogLayerShowing("[font size=30 color=0xFF0000]緑"),
                    "with-fonts");
  EXPECT_SAME_FRAME(frames[28], BacklogLayerShowing("大"), "without-fonts");
}

TEST(Backlog, ClickingAVoicedLinePlaysItsVoiceAgainWithoutAdvancing) {
  // The half-second voice has long ended when the backlog opens at frame 45; the click at frame
  // 52 on the voiced line plays it again, the right button closes the backlog at frame 60, and
  // the click at frame 65 ends the click wait the backlog interrupted.
  const std::string story = std::string(kStoryHides) +
                            "[backlog allow=1][voice id=v file=line]声[/voice]です。[@][rp]"
                            "次[@][var name=si system=get_sound_info][var name=after data=1][stop]";
  CE2eGame game = Game(story, {{"line.wav", ToneWave(500)}});
  const std::string input =
      "40 click 300 230\n45 wheel up\n50 move 10 20\n52 click 10 20\n60 click 10 20 right\n"
      "65 click 300 230\n";
  GameRun inBacklog = game.Run({"-frames", "58"}, input);
  EXPECT_EQ(inBacklog.Var("after"), "<absent>");
  GameRun run = game.Run({"-frames", "70"}, input);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("after"), "1");
  EXPECT_EQ(run.Var("si.size"), "1");
  EXPECT_EQ(run.Var("si.0.id"), "v");
  EXPECT_EQ(run.Var("si.0.playing"), "1");

  // A click beside the voiced line plays nothing.
  GameRun beside = game.Run({"-frames", "70"},
                            "40 click 300 230\n45 wheel up\n"
                            "50 move 200 200\n52 click 200 200\n"
                            "60 click 10 20 right\n65 click 300 230\n");
  EXPECT_EQ(beside.Var("after"), "1");
  EXPECT_EQ(beside.Var("si.size"), "0");
}

TEST(Backlog, OpeningWithNoPageLeavesTheClickWaitAsItWas) {
  CE2eGame game = Game("[backlog allow=1]a[@][var name=after data=1][stop]");
  GameRun run = game.Run({"-frames", "20"}, "5 wheel up\n10 click 300 230\n");
  EXPECT_EQ(run.Var("after"), "1");
  // Not allowed: the wheel does nothing either, pages or not.
  CE2eGame refused = Game("あ[@][rp]い[@][var name=after data=1][stop]");
  EXPECT_EQ(
      refused.Run({"-frames", "20"}, "3 click 1 1\n8 wheel up\n12 click 300 230\n").Var("after"),
      "1");
}

TEST(Backlog, RecordingFollowsWritebacklogAndTheRpAttribute) {
  const std::string script =
      "[rt][rp]"                                                  // tags only: not kept
      "a[rp]"                                                     // kept
      "[writebacklog]b[rp]"                                       // recording off
      "c[rp backlog=1]"                                           // kept by its own attribute
      "[writebacklog mode=1]d[rp backlog=0]"                      // left out by its own attribute
      "[backlog includefont=0][font color=0xFF0000]e[/font][rp]"  // kept without its fonts
      "[backlog includefont=1][var name=s.backlog.annotation data=note]"
      "[font color=0x00FF00]f[rp]"  // kept with its font and the annotation
      "[var name=n system=get_backlog_size]"
      "[var name=p0 system=get_backlog_tags page=0][var name=p1 system=get_backlog_tags page=1]"
      "[var name=p2 system=get_backlog_tags page=2]"
      "[var name=p3 system=get_backlog_tags page=3 allfont=1]"
      "[backlog clear=1][var name=cleared system=get_backlog_size][stop]";
  CE2eGame game = Game(script);
  GameRun run = game.Run({"-frames", "3"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("n"), "4");
  EXPECT_EQ(run.Var("p0.size"), "1");
  EXPECT_EQ(run.Var("p0.0"), "\\\\,a");
  EXPECT_EQ(run.Var("p1.0"), "\\\\,c");
  EXPECT_EQ(run.Var("p2.size"), "1");
  EXPECT_EQ(run.Var("p2.0"), "\\\\,e");
  // The page's styles first (the one it began in), then its font tag and its annotated text.
  ASSERT_EQ(run.Var("p3.size"), "3");
  EXPECT_EQ(run.Var("p3.0").rfind("font,", 0), 0u) << run.Var("p3.0");
  EXPECT_EQ(run.Var("p3.1"), "font,color,0x00FF00");
  EXPECT_EQ(run.Var("p3.2"), "\\\\,f,annotation,note");
  EXPECT_EQ(run.Var("cleared"), "0");
}

TEST(Backlog, ARubyBlockCarriedToTheNextPageIsOnThatPage) {
  // Two lines of four characters a page: the ruby block does not fit after the seventh character
  // and goes on to the next page after a click.
  CE2eGame game = Game(
      "[font width=96 height=64]あいうえおかき[ruby text=るび]くけ[/ruby]こ[@][rp]"
      "[var name=n system=get_backlog_size][var name=p system=get_backlog_tags page=1][stop]");
  GameRun run = game.Run({"-frames", "12"}, "4 click 5 5\n8 click 5 5\n");
  EXPECT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(run.Var("n"), "2");
  ASSERT_EQ(run.Var("p.size"), "4");
  EXPECT_EQ(run.Var("p.0"), "ruby,text,るび");
  EXPECT_EQ(run.Var("p.1"), "\\\\,くけ");
  EXPECT_EQ(run.Var("p.2"), "/ruby");
  EXPECT_EQ(run.Var("p.3"), "\\\\,こ");
}

TEST(Backlog, OneHundredFiftyPagesKeepTheNewest101) {
  CE2eGame game = Game(
      "[var name=i data=0][loop estimate=\"$i < 150\"][print data=\"$i\"][rp]"
      "[var name=i data=\"$i + 1\"][/loop]"
      "[var name=n system=get_backlog_size][var name=first system=get_backlog_tags "
      "page=0][var name=last system=get_backlog_tags page=100][stop]");
  GameRun run = game.Run({"-frames", "3"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("n"), "101");
  EXPECT_EQ(run.Var("first.0"), "\\\\,49");
  EXPECT_EQ(run.Var("last.0"), "\\\\,149");
}

}  // namespace
}  // namespace sorbeth::test
