// The backlog's page store: which pages are kept and with which styles, the page limit, and the
// record a game save holds.
#include "text/BackLog.h"

#include <gtest/gtest.h>

#include "anim/TextTweenRecord.h"
#include "base/RecordStream.h"

namespace sorbeth::test {
namespace {

using Page = CBackLog::Page;

CScriptBlock Text(const std::string& text) {
  return CScriptBlock(CScriptBlock::Text, 1, text);
}

CScriptBlock Tag(const std::string& name, CScriptBlock::Attributes attributes = {}) {
  return CScriptBlock(CScriptBlock::Tag, 1, name, std::move(attributes));
}

CFontProperty Style(uint8_t size) {
  CFontProperty style;
  style.size = size;
  return style;
}

// Font stack of three styles: sizes 10, 20, 30 (the newest).
CBackLog::FontStack ThreeStyles() {
  return {Style(10), Style(20), Style(30)};
}

std::vector<int> Sizes(const CBackLog::FontStack& stack) {
  std::vector<int> sizes;
  for (const CFontProperty& style : stack) sizes.push_back(style.size);
  return sizes;
}

TEST(BackLog, OnlyPagesWithTextAreKept) {
  CBackLog backlog;
  backlog.AddPage(ThreeStyles(), {Tag("rt"), Tag("font", {{"size", "40"}}), Tag("voice")}, true,
                  "");
  backlog.AddPage(ThreeStyles(), {}, true, "");
  EXPECT_EQ(backlog.GetPageCount(), 0u);
  backlog.AddPage(ThreeStyles(), {Tag("rt"), Text("a")}, true, "");
  EXPECT_EQ(backlog.GetPageCount(), 1u);
}

TEST(BackLog, TheNewest101PagesAreKept) {
  CBackLog backlog;
  for (int i = 0; i < 150; ++i) backlog.AddPage({Style(24)}, {Text(std::to_string(i))}, true, "");
  ASSERT_EQ(backlog.GetPageCount(), CBackLog::kMaxPages);
  EXPECT_EQ(backlog.GetPage(0)[0].name, "49");
  EXPECT_EQ(backlog.GetPage(100)[0].name, "149");
  EXPECT_EQ(backlog.GetPageFonts(100).size(), 1u);
  backlog.Clear();
  EXPECT_EQ(backlog.GetPageCount(), 0u);
}

// A page keeps the styles from before it that its `/font` tags return to, plus the one it
// starts in; without its fonts it keeps none and loses its font tags.
TEST(BackLog, APageKeepsTheStylesItReturnsTo) {
  struct Case {
    const char* what;
    Page elements;
    bool includeFont;
    std::vector<int> styles;
    size_t elementsKept;
  };
  const std::vector<Case> cases = {
      {"no font tag", {Text("a")}, true, {30}, 1},
      {"font and /font on the page",
       {Tag("font", {{"size", "40"}}), Text("a"), Tag("/font")},
       true,
       {30},
       3},
      {"two outer styles closed",
       {Text("a"), Tag("/font"), Tag("font"), Tag("/font"), Text("b"), Tag("/font")},
       true,
       {10, 20, 30},
       6},
      {"more closed than were open",
       {Tag("/font"), Tag("/font"), Tag("/font"), Text("a")},
       true,
       {10, 20, 30},
       4},
      {"a replacing font opens nothing",
       {Tag("font", {{"stack", "0"}, {"size", "12"}}), Text("a"), Tag("/font")},
       true,
       {20, 30},
       3},
      {"without fonts",
       {Tag("fontinit"), Tag("font"), Text("a"), Tag("/font"), Tag("rt"), Tag("/font")},
       false,
       {},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBackLog backlog;
    backlog.AddPage(ThreeStyles(), c.elements, c.includeFont, "");
    ASSERT_EQ(backlog.GetPageCount(), 1u);
    EXPECT_EQ(Sizes(backlog.GetPageFonts(0)), c.styles);
    EXPECT_EQ(backlog.GetPage(0).size(), c.elementsKept);
  }
  // A page that begins with no style stack keeps none.
  CBackLog backlog;
  backlog.AddPage({}, {Text("a"), Tag("/font")}, true, "");
  EXPECT_TRUE(backlog.GetPageFonts(0).empty());
}

TEST(BackLog, TheAnnotationMarksEveryTextElement) {
  CBackLog backlog;
  backlog.AddPage({}, {Text("a"), Tag("rt"), Text("b")}, true, "chapter 1");
  backlog.AddPage({}, {Text("c")}, true, "");
  const Page& annotated = backlog.GetPage(0);
  EXPECT_EQ(annotated[0].Get("annotation"), "chapter 1");
  EXPECT_FALSE(annotated[1].Has("annotation"));
  EXPECT_EQ(annotated[2].Get("annotation"), "chapter 1");
  EXPECT_FALSE(backlog.GetPage(1)[0].Has("annotation"));
}

CTextTweenInfo Effect(int type, int diff) {
  CTextTweenInfo effect;
  effect.param = 2;
  effect.entire = true;
  effect.diff = diff;
  effect.msec = 300;
  effect.delay = 20;
  effect.ease = 4;
  effect.randomDelay = true;
  effect.type = type;
  effect.appearing = (type % 2) == 0;
  return effect;
}

// A backlog of three pages with styles and all four page-turn lists filled.
void Fill(CBackLog& backlog) {
  backlog.AddPage(ThreeStyles(), {Text("a"), Tag("/font"), Text("b")}, true, "note");
  backlog.AddPage({Style(24)}, {Tag("ruby", {{"text", "r"}}), Text("c"), Tag("/ruby")}, true, "");
  backlog.AddPage({Style(24)}, {Tag("voice", {{"file", "v1"}}), Text("d"), Tag("/voice")}, false,
                  "");
  for (int slot = 0; slot < 4; ++slot) {
    backlog.Effects()[slot] = {Effect(kTextTweenBacklogDownIn + slot, slot * 10 - 5)};
  }
  backlog.Effects()[1].push_back(Effect(kTextTweenBacklogDownOut, 99));
}

std::string Record(const CBackLog& backlog) {
  CRecordStream out;
  backlog.Serialize(out);
  out.Finish();
  return std::string(out.Bytes());
}

void ExpectSamePages(const CBackLog& a, const CBackLog& b) {
  ASSERT_EQ(a.GetPageCount(), b.GetPageCount());
  for (size_t i = 0; i < a.GetPageCount(); ++i) {
    EXPECT_EQ(a.GetPage(i), b.GetPage(i)) << i;
    EXPECT_EQ(a.GetPageFonts(i), b.GetPageFonts(i)) << i;
  }
}

TEST(BackLog, TheRecordBringsBackPagesStylesAndPageTurns) {
  CBackLog saved;
  Fill(saved);
  const std::string bytes = Record(saved);

  CBackLog::EffectLists effects;
  CBackLog loaded(effects);
  CRecordStream in;
  in.Load(bytes.data(), bytes.size());
  loaded.Deserialize(in);
  ExpectSamePages(saved, loaded);
  EXPECT_EQ(effects, saved.Effects());
  EXPECT_EQ(Record(loaded), bytes);

  // A record without the backlog's keys changes nothing.
  CRecordStream empty;
  empty.Finish();
  const std::string none(empty.Bytes());
  CRecordStream again;
  again.Load(none.data(), none.size());
  loaded.Deserialize(again);
  ExpectSamePages(saved, loaded);
}

// The effect record's keys are the save format's: each field under its own key and type.
TEST(BackLog, AnEffectRecordKeepsEachFieldUnderItsKey) {
  CTextTweenInfo effect = Effect(kTextTweenBacklogUpIn, -7);
  CRecordStream out;
  CTextTweenRecord(effect).Serialize(out);
  out.Finish();
  CRecordStream in;
  in.Load(out.Bytes().data(), out.Bytes().size());
  int32_t param = 0, diff = 0, msec = 0, delay = 0, ease = 0, type = 0;
  bool entire = false, randomDelay = false, appearing = true;
  EXPECT_FALSE(in.Read(5, param));
  EXPECT_FALSE(in.Read(8, entire));
  EXPECT_FALSE(in.Read(4, diff));
  EXPECT_FALSE(in.Read(3, msec));
  EXPECT_FALSE(in.Read(7, delay));
  EXPECT_FALSE(in.Read(6, ease));
  EXPECT_FALSE(in.Read(9, randomDelay));
  EXPECT_FALSE(in.Read(2, type));
  EXPECT_FALSE(in.Read(1, appearing));
  EXPECT_EQ(param, effect.param);
  EXPECT_EQ(entire, effect.entire);
  EXPECT_EQ(diff, -7);
  EXPECT_EQ(msec, effect.msec);
  EXPECT_EQ(delay, effect.delay);
  EXPECT_EQ(ease, effect.ease);
  EXPECT_EQ(randomDelay, effect.randomDelay);
  EXPECT_EQ(type, kTextTweenBacklogUpIn);
  EXPECT_EQ(appearing, effect.appearing);
  // 4 + 9 x 8 bytes of key table, six ints and three bools.
  EXPECT_EQ(out.Bytes().size(), 4u + 9 * 8 + 6 * 4 + 3);
}

// Every prefix of a record is read as far as it goes: no read past its end, never more pages
// than were saved, and a style list for every page.
TEST(BackLog, ATruncatedRecordReadsNothingPastItsEnd) {
  CBackLog saved;
  Fill(saved);
  const std::string bytes = Record(saved);
  for (size_t size = 0; size < bytes.size(); ++size) {
    // A copy of exactly `size` bytes, so that a read past it is caught.
    std::vector<char> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    CBackLog loaded;
    CRecordStream in;
    in.Load(prefix.data(), prefix.size());
    loaded.Deserialize(in);
    ASSERT_LE(loaded.GetPageCount(), saved.GetPageCount()) << size;
    for (size_t i = 0; i < loaded.GetPageCount(); ++i) {
      EXPECT_LE(loaded.GetPageFonts(i).size(), 3u) << size;
    }
  }
}

TEST(BackLog, ARecordOfTooManyPagesKeepsTheNewest) {
  std::deque<Page> pages;
  for (int i = 0; i < 120; ++i) pages.push_back({Text(std::to_string(i))});
  CRecordStream out;
  out.Write(CBackLog::kKeyPages, pages);
  out.Finish();
  CRecordStream in;
  in.Load(out.Bytes().data(), out.Bytes().size());
  CBackLog loaded;
  loaded.Deserialize(in);
  ASSERT_EQ(loaded.GetPageCount(), CBackLog::kMaxPages);
  EXPECT_EQ(loaded.GetPage(0)[0].name, "19");
  EXPECT_TRUE(loaded.GetPageFonts(0).empty());
}

}  // namespace
}  // namespace sorbeth::test
