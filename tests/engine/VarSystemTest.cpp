// The system functions of the `var` tag: a table of the text, array, encoding and digest cases,
// then the functions that read the clock, files, fonts and the other subsystems.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "EngineHarness.h"
#include "engine/SaveData.h"
#include "tags/script/VarFunctions.h"
#include "tags/script/VarQueries.h"

namespace sorbeth::test {
namespace {

using Attributes = CScriptBlock::Attributes;
using Expected = std::map<std::string, std::string>;

void RunVar(CSorbeth& engine, Attributes attributes) {
  attributes.emplace("name", "r");
  engine.Execute(CScriptBlock(CScriptBlock::Tag, 3, "var", attributes), false);
}

// One row of the function table: the attributes of a single `var` call and the variables it must
// leave behind.
struct Case {
  const char* title;
  Attributes attributes;
  // Only the names listed here are checked; anything else a call stores goes unchecked.
  Expected expected;  // variable name to value; "<absent>" when nothing may be stored
};

// Each row pins one edge case. For example, "a::b:" split on "::" gives "a" and "b:", because the
// trailing ":" is only part of a delimiter. A case that gives both data and system shows that data
// is stored and the function is not run.
const Case kCases[] = {
    {"explode splits and unescapes",
     {{"system", "explode"}, {"source", "x,y\\,z"}},
     {{"r.size", "2"}, {"r.0", "x"}, {"r.1", "y,z"}}},
    {"explode of nothing is one empty element",
     {{"system", "explode"}, {"source", ""}},
     {{"r.size", "1"}, {"r.0", ""}}},
    {"explode keeps a last empty element",
     {{"system", "explode"}, {"source", "a,"}},
     {{"r.size", "2"}, {"r.0", "a"}, {"r.1", ""}}},
    {"explode: a partial delimiter at the end is text",
     {{"system", "explode"}, {"source", "a::b:"}, {"delimiter", "::"}},
     {{"r.size", "2"}, {"r.0", "a"}, {"r.1", "b:"}}},
    {"explode: a leading delimiter gives an empty element",
     {{"system", "explode"}, {"source", "::a"}, {"delimiter", "::"}},
     {{"r.size", "2"}, {"r.0", ""}, {"r.1", "a"}}},
    {"explode: an empty delimiter splits nothing",
     {{"system", "explode"}, {"source", "a,b"}, {"delimiter", ""}},
     {{"r.size", "1"}, {"r.0", "a,b"}}},
    {"explode: an escape at the end is dropped",
     {{"system", "explode"}, {"source", "a\\"}},
     {{"r.size", "1"}, {"r.0", "a"}}},
    {"explode: an escape before a line feed leaves the line feed to the scan",
     {{"system", "explode"}, {"source", "a\\\nb"}, {"delimiter", "\n"}},
     {{"r.size", "2"}, {"r.0", "a"}, {"r.1", "b"}}},
    {"explode with other escape bytes",
     {{"system", "explode"}, {"source", "a#,b|#c\\"}, {"escape", "#|"}},
     {{"r.size", "1"}, {"r.0", "a,b#c\\"}}},
    {"explode: UTF-8 characters are taken whole",
     {{"system", "explode"}, {"source", "あ,b"}},
     {{"r.size", "2"}, {"r.0", "あ"}, {"r.1", "b"}}},
    {"explode needs a source", {{"system", "explode"}}, {{"r.size", "<absent>"}}},
    {"substr",
     {{"system", "substr"}, {"source", "abcdef"}, {"position", "2"}, {"length", "3"}},
     {{"r", "cde"}}},
    {"substr up to the end",
     {{"system", "substr"}, {"source", "abcdef"}, {"position", "2"}, {"length", "4"}},
     {{"r", "cdef"}}},
    {"substr past the end stores nothing",
     {{"system", "substr"}, {"source", "abcdef"}, {"position", "2"}, {"length", "5"}},
     {{"r", "<absent>"}}},
    {"substr with a negative position stores nothing",
     {{"system", "substr"}, {"source", "abcdef"}, {"position", "-1"}, {"length", "2"}},
     {{"r", "<absent>"}}},
    {"substr with a negative length stores nothing",
     {{"system", "substr"}, {"source", "abcdef"}, {"position", "3"}, {"length", "-2"}},
     {{"r", "<absent>"}}},
    {"find", {{"system", "find"}, {"source", "abcb"}, {"string", "b"}}, {{"r", "1"}}},
    {"find nothing", {{"system", "find"}, {"source", "abcb"}, {"string", "z"}}, {{"r", "-1"}}},
    {"length counts bytes", {{"system", "length"}, {"source", "aあ"}}, {{"r", "4"}}},
    {"array", {{"system", "array"}}, {{"r.size", "0"}}},
    {"url_encode",
     {{"system", "url_encode"}, {"source", "aZ09-._~ /あ"}},
     {{"r", "aZ09-._~%20%2F%E3%81%82"}}},
    {"url_decode", {{"system", "url_decode"}, {"source", "a+b%41"}}, {{"r", "a bA"}}},
    {"url_decode: a short escape at the end is copied",
     {{"system", "url_decode"}, {"source", "%41%4"}},
     {{"r", "A%4"}}},
    {"url_decode: a lone percent sign at the end",
     {{"system", "url_decode"}, {"source", "x%"}},
     {{"r", "x%"}}},
    {"url_decode reads digits as strtol does",
     {{"system", "url_decode"}, {"source", "%4g%e3%81%82"}},
     {{"r", "\x04あ"}}},
    {"character references",
     {{"system", "character_reference_to_utf8"}, {"source", "&#x3042;&#65;B&#X7e;"}},
     {{"r", "あAB~"}}},
    {"a character reference ending the text",
     {{"system", "character_reference_to_utf8"}, {"source", "x&#65"}},
     {{"r", "xA"}}},
    {"a reference without digits stays",
     {{"system", "character_reference_to_utf8"}, {"source", "&#;&#x;&amp;"}},
     {{"r", "&#;&#x;&amp;"}}},
    {"a reference is taken modulo 65536; a lone surrogate is replaced",
     {{"system", "character_reference_to_utf8"}, {"source", "&#x1F600;&#55357;"}},
     {{"r", "\xEF\x98\x80\xEF\xBF\xBD"}}},
    {"base64", {{"system", "base64_encode"}, {"source", "foobar"}}, {{"r", "Zm9vYmFy"}}},
    {"base64 with padding", {{"system", "base64_encode"}, {"source", "fo"}}, {{"r", "Zm8="}}},
    {"base64 of nothing", {{"system", "base64_encode"}, {"source", ""}}, {{"r", ""}}},
    {"hmac-sha1 (RFC 2202 case 1)",
     {{"system", "hmac_sha1_base64"}, {"key", std::string(20, '\x0b')}, {"message", "Hi There"}},
     {{"r", "thcxhlUFcmTii8C2+zeMjvFGvgA="}}},
    {"hmac-sha1 with a 19-byte key is empty",
     {{"system", "hmac_sha1_base64"}, {"key", std::string(19, 'k')}, {"message", "x"}},
     {{"r", ""}}},
    {"convert utf8 to sjis",
     {{"system", "convert_encoding"}, {"source", "あ"}, {"from", "utf8"}, {"to", "sjis"}},
     {{"r", "\x82\xA0"}}},
    {"convert sjis to euc",
     {{"system", "convert_encoding"}, {"source", "\x82\xA0"}, {"from", "sjis"}, {"to", "euc"}},
     {{"r", "\xA4\xA2"}}},
    {"convert euc to jis",
     {{"system", "convert_encoding"}, {"source", "\xA4\xA2"}, {"from", "euc"}, {"to", "jis"}},
     {{"r", "\x1B$B$\"\x1B(B"}}},
    {"convert: invalid bytes become question marks",
     {{"system", "convert_encoding"}, {"source", "a\xFF\x82"}, {"from", "sjis"}, {"to", "utf8"}},
     {{"r", "a??"}}},
    {"convert without to",
     {{"system", "convert_encoding"}, {"source", "a"}, {"from", "utf8"}},
     {{"r", "<absent>"}}},
    {"convert to the same encoding",
     {{"system", "convert_encoding"}, {"source", "a"}, {"from", "utf8"}, {"to", "utf8"}},
     {{"r", "<absent>"}}},
    {"convert from an unknown encoding",
     {{"system", "convert_encoding"}, {"source", "a"}, {"from", "latin1"}, {"to", "utf8"}},
     {{"r", "<absent>"}}},
    {"to_utf8", {{"system", "to_utf8"}, {"source", "\x83\x5C"}}, {{"r", "ソ"}}},
    {"to_sjis", {{"system", "to_sjis"}, {"source", "ソ"}}, {{"r", "\x83\x5C"}}},
    {"os", {{"system", "os"}}, {{"r", "linux"}}},
    {"no window is no full screen", {{"system", "fullscreen"}}, {{"r", "0"}}},
    {"no screen has no size", {{"system", "screen_width"}}, {{"r", "0"}}},
    {"no message layer has no size", {{"system", "get_message_layer_height"}}, {{"r", "0"}}},
    {"no backlog", {{"system", "get_backlog_size"}}, {{"r", "0"}}},
    {"no backlog page", {{"system", "get_backlog_tags"}, {"page", "0"}}, {{"r.size", "<absent>"}}},
    {"no sound", {{"system", "get_sound_info"}}, {{"r.playing", "0"}, {"r.size", "0"}}},
    {"no page record",
     {{"system", "get_message_tags"}, {"id", "message"}},
     {{"r.size", "<absent>"}}},
    {"an unknown function does nothing",
     {{"system", "Length"}, {"source", "x"}},
     {{"r", "<absent>"}}},
    {"data wins over system", {{"system", "length"}, {"data", "7"}}, {{"r", "7"}}},
};

// Every row gets a freshly booted harness, so a variable left by one row cannot satisfy another
// row's "<absent>" check; SCOPED_TRACE puts the row's title on each failure.
TEST(VarSystem, FunctionTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.title);
    CEngineHarness h(Files{{"main.iet", "[stop]"}});
    ASSERT_FALSE(h.Boot());
    RunVar(*h.engine, c.attributes);
    for (const auto& [name, value] : c.expected) EXPECT_EQ(h.Var(name), value) << name;
  }
}

// Four failing calls, each expected to add exactly one log line, in call order. The substr call
// asks for position 2 plus length 5 from a 3-byte source. The next three leave out "to", name an
// unknown "to", and name an unknown "from".
TEST(VarSystem, ProblemsAreLoggedOnce) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}}, 1, 1);
  ASSERT_FALSE(h.Boot());
  RunVar(*h.engine, {{"system", "substr"}, {"source", "abc"}, {"position", "2"}, {"length", "5"}});
  RunVar(*h.engine, {{"system", "convert_encoding"}, {"from", "utf8"}});
  RunVar(*h.engine, {{"system", "convert_encoding"}, {"from", "utf8"}, {"to", "utf16"}});
  RunVar(*h.engine, {{"system", "convert_encoding"}, {"from", "utf16"}, {"to", "utf8"}});
  // Only the convert_encoding messages carry the "[var system=...]" prefix; the substr message
  // starts straight after the file and line.
  const std::vector<std::string> expected = {
      "main.iet(3): positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えてい"
      "ます。",
      "main.iet(3): [var system=\"convert_encoding\"] "
      "変換元文字コード(from)または変換先文字コード(to)の指定がありません。",
      "main.iet(3): [var system=\"convert_encoding\"] "
      "変換先文字コード(to)に未知の文字コードが指定されています。",
      "main.iet(3): [var system=\"convert_encoding\"] "
      "変換元文字コード(from)に未知の文字コードが指定されています。"};
  // The whole log is compared, so a repeated or extra line fails the test just as a missing one
  // does.
  EXPECT_EQ(h.log, expected);
}

// The engine is rebuilt from the default configuration instead of the harness host, then given the
// standard modules again. This test depends on explode taking 83 as the lead byte of a two-byte
// character.
TEST(VarSystem, ExplodeOfShiftJisTakesTheTrailByteWithItsCharacter) {
  // "ソ" is 83 5C in Shift_JIS: its second byte is the escape byte.
  CGameFolderFixture h(Files{{"main.iet", "[stop]"}}, "DEBUG_MODE=1\nDEBUG_LEVEL=3\n");
  h.engine = std::make_unique<CSorbeth>(CEngineSetup::FromConfiguration());
  AddStandardModules(*h.engine);
  ASSERT_FALSE(h.Boot());
  // If the 5C were read on its own as the escape byte, it would escape the comma and the source
  // would come out as a single element.
  RunVar(*h.engine, {{"system", "explode"}, {"source", "\x83\x5C,x"}});
  EXPECT_EQ(h.Var("r.size"), "2");
  EXPECT_EQ(h.Var("r.0"), "\x83\x5C");
  EXPECT_EQ(h.Var("r.1"), "x");
  // Escaped, a two-byte character stays whole as well.
  RunVar(*h.engine, {{"system", "explode"}, {"source", "\\\x83\x5C,x"}});
  // Here the leading backslash escapes the whole two-byte character, not just its first byte, so
  // r.0 still holds both bytes.
  EXPECT_EQ(h.Var("r.0"), "\x83\x5C");
}

TEST(VarSystem, ImplodeJoinsAnArray) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  ASSERT_FALSE(h.Boot());
  // Builds the array f.a with explode, giving "x" and "y,z", for implode to join.
  h.engine->Execute(CScriptBlock(CScriptBlock::Tag, 1, "var",
                                 {{"name", "f.a"}, {"system", "explode"}, {"source", "x,y\\,z"}}),
                    false);
  // Joining with "/" shows the escaped comma comes back as a plain comma: "x/y,z".
  RunVar(*h.engine, {{"system", "implode"}, {"source", "f.a"}, {"delimiter", "/"}});
  EXPECT_EQ(h.Var("r"), "x/y,z");
  // With no delimiter, a comma is used and nothing is escaped again, so the two elements read as
  // "x,y,z".
  RunVar(*h.engine, {{"system", "implode"}, {"source", "f.a"}});
  EXPECT_EQ(h.Var("r"), "x,y,z");
  // An array name that does not exist gives an empty string, not an absent variable.
  RunVar(*h.engine, {{"system", "implode"}, {"source", "none"}});
  EXPECT_EQ(h.Var("r"), "");
}

// Each range is drawn 300 times and every value must fall inside it.
TEST(VarSystem, RandomStaysInItsRange) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  ASSERT_FALSE(h.Boot());
  struct Range {
    Attributes attributes;
    int low, high;
  };
  // One missing end counts as 0, reversed ends are swapped, and equal ends give that one value.
  // The minimum is written -2147483647 - 1 because the literal 2147483648 does not fit in an int.
  const Range ranges[] = {
      {{{"min", "1"}, {"max", "6"}}, 1, 6},
      {{}, 0, 65535},
      {{{"max", "3"}}, 0, 3},  // one end given: the other is 0
      {{{"min", "-3"}}, -3, 0},
      {{{"min", "5"}, {"max", "2"}}, 2, 5},  // turned round
      {{{"min", "7"}, {"max", "7"}}, 7, 7},
      {{{"min", "-2147483648"}, {"max", "2147483647"}}, -2147483647 - 1, 2147483647},
  };
  for (const Range& range : ranges) {
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
      Attributes attributes = range.attributes;
      attributes["system"] = "random";
      RunVar(*h.engine, attributes);
      const int value = std::stoi(h.Var("r"));
      ASSERT_GE(value, range.low);
      ASSERT_LE(value, range.high);
      seen.insert(value);
    }
    // Only the 1..6 range (a span of 5) must also show all six values, which is all but certain in
    // 300 draws. The subtraction is done in int64_t because high minus low overflows int for the
    // full-range row.
    if (int64_t{range.high} - range.low == 5) {
      EXPECT_EQ(seen.size(), 6u);
    }
  }
}

// local=1 looks only in the innermost scope, so a global is not found that way, and with no scope
// open nothing is found at all.
TEST(VarSystem, VarExistLooksInTheInnermostScopeWhenLocal) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  ASSERT_FALSE(h.Boot());
  h.engine->Variables().SetInt("g1", 1);
  auto exists = [&](const std::string& target, bool local) {
    Attributes attributes{{"system", "var_exist"}, {"target", target}};
    if (local) attributes["local"] = "1";
    RunVar(*h.engine, attributes);
    return h.Var("r");
  };
  EXPECT_EQ(exists("g1", false), "1");
  EXPECT_EQ(exists("nothere", false), "0");
  EXPECT_EQ(exists("g1", true), "0");  // no scope is open
  // Opens a scope and sets l1 in it. A non-local lookup must find it too, while a local lookup
  // still misses the global g1.
  h.engine->Variables().PushScope();
  h.engine->Variables().TopScope()->SetString("l1", "x");
  EXPECT_EQ(exists("l1", true), "1");
  EXPECT_EQ(exists("g1", true), "0");
  EXPECT_EQ(exists("l1", false), "1");
  // "local=0" is not set.
  RunVar(*h.engine, {{"system", "var_exist"}, {"target", "g1"}, {"local", "0"}});
  EXPECT_EQ(h.Var("r"), "1");
}

// date runs after unixtime and "r" is read afterwards, so the test expects date to store only the
// dotted fields and leave r holding the unix time.
TEST(VarSystem, DateAndUnixTime) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  ASSERT_FALSE(h.Boot());
  const std::time_t before = std::time(nullptr);
  RunVar(*h.engine, {{"system", "unixtime"}});
  RunVar(*h.engine, {{"system", "date"}});
  const std::time_t after = std::time(nullptr);
  const long unix = std::stol(h.Var("r"));
  EXPECT_GE(unix, before);
  EXPECT_LE(unix, after);
  std::tm local{};
  localtime_r(&before, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
  EXPECT_EQ(h.Var("r.year"), std::to_string(local.tm_year + 1900));
  EXPECT_EQ(h.Var("r.month"), std::to_string(local.tm_mon + 1));
  for (const char* field : {"r.day", "r.hour", "r.minute", "r.second"}) {
    EXPECT_NE(h.Var(field), "<absent>") << field;
  }
}

// Game files are found without regard to case, as "ABC.TXT" shows. save=1 looks only in the save
// folder, so each file is found in one place only.
TEST(VarSystem, FileFunctions) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}, {"empty.bin", ""}, {"abc.txt", "abc"}});
  ASSERT_FALSE(h.Boot());
  WriteFileBytes(h.SaveDir() / "slot1.dat", "x");
  auto run = [&](Attributes attributes) {
    RunVar(*h.engine, attributes);
    return h.Var("r");
  };
  // The checksum is written without zero padding: an empty file gives "0", and with zerox and caps
  // "0x0". A missing file gives an empty string.
  EXPECT_EQ(run({{"system", "file_crc"}, {"file", "empty.bin"}}), "0");
  EXPECT_EQ(run({{"system", "file_crc"}, {"file", "empty.bin"}, {"zerox", "1"}, {"caps", "1"}}),
            "0x0");
  EXPECT_EQ(run({{"system", "file_crc"}, {"file", "abc.txt"}}), "352441c2");
  EXPECT_EQ(run({{"system", "file_crc"}, {"file", "abc.txt"}, {"caps", "1"}}), "352441C2");
  EXPECT_EQ(run({{"system", "file_crc"}, {"file", "abc.txt"}, {"zerox", "1"}}), "0x352441c2");
  EXPECT_EQ(run({{"system", "file_crc"}, {"file", "nothere"}}), "");

  EXPECT_EQ(run({{"system", "file_exist"}, {"file", "abc.txt"}}), "1");
  EXPECT_EQ(run({{"system", "file_exist"}, {"file", "ABC.TXT"}}), "1");
  EXPECT_EQ(run({{"system", "file_exist"}, {"file", "slot1.dat"}}), "0");
  EXPECT_EQ(run({{"system", "file_exist"}, {"file", "slot1.dat"}, {"save", "1"}}), "1");
  EXPECT_EQ(run({{"system", "file_exist"}, {"file", "abc.txt"}, {"save", "1"}}), "0");

  // 5 March 2012, 09:07:04 local time.
  std::tm written{};
  // tm_year 112 and tm_mon 2 stand for 2012 and March. tm_isdst = -1 lets mktime decide whether
  // daylight saving applies.
  written.tm_year = 112, written.tm_mon = 2, written.tm_mday = 5;
  written.tm_hour = 9, written.tm_min = 7, written.tm_sec = 4, written.tm_isdst = -1;
  // The local time goes to system_clock and then through file_clock::from_sys, the form
  // last_write_time accepts.
  const auto stamp = std::chrono::system_clock::from_time_t(std::mktime(&written));
  std::filesystem::last_write_time(h.SaveDir() / "slot1.dat",
                                   std::chrono::file_clock::from_sys(stamp));
  auto time = [&](const std::string& format) {
    return run({{"system", "file_update_time"}, {"file", "slot1.dat"}, {"format", format}});
  };
  // "yy" gives a two-digit year, and the one-letter "M" and "d" give unpadded numbers.
  EXPECT_EQ(time("yy-M-d"), "12-3-5");
  EXPECT_EQ(time("yyyy yyyy"), "2012 2012");
  // An empty format falls back to a zero-padded date and time joined by "/" and ":".
  EXPECT_EQ(time(""), "2012/03/05 09:07:04");
  EXPECT_EQ(time("h:m:s"), "9:7:4");
  // With the two-letter form present, the one-letter form stays text.
  EXPECT_EQ(time("h:m:s hh:mm:ss"), "h:m:s 09:07:04");
  // noexist gives the value stored when the file is missing.
  EXPECT_EQ(run({{"system", "file_update_time"}, {"file", "gone.dat"}, {"noexist", "none"}}),
            "none");
}

// With the third argument true, the 83 lead byte takes the following "y" as its trail byte. The
// single "y" left over stays text. In "\x83yyy" two y's remain, so they format as "12". With
// false, every "y" counts as a field letter.
TEST(VarSystem, TimeFormatSkipsTheSecondByteOfShiftJisCharacters) {
  const CDateTime time{2012, 3, 5, 9, 7, 4};
  // 83 79 is one Shift_JIS character whose second byte is "y".
  EXPECT_EQ(FormatFileTime("\x83yy", time, true), "\x83yy");
  EXPECT_EQ(FormatFileTime("\x83yy", time, false),
            "\x83"
            "12");
  EXPECT_EQ(FormatFileTime("\x83yyy", time, true), "\x83y12");
}

// list collects r.0 to r.(size-1) into a set and checks that no family name repeats. The test is
// skipped on machines without the IPA fonts.
TEST(VarSystem, FontsAreJapaneseFamiliesOfThisMachine) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  ASSERT_FALSE(h.Boot());
  auto list = [&](Attributes attributes) {
    attributes["system"] = "get_font";
    RunVar(*h.engine, attributes);
    std::set<std::string> names;
    const int size = std::stoi(h.Var("r.size"));
    for (int i = 0; i < size; ++i) names.insert(h.Var("r." + std::to_string(i)));
    EXPECT_EQ(names.size(), static_cast<size_t>(size)) << "each family once";
    return names;
  };
  const std::set<std::string> all = list({});
  if (!all.count("IPAGothic")) GTEST_SKIP() << "the IPA fonts are not installed";
  EXPECT_TRUE(all.count("IPAPGothic"));
  // monospace=1 keeps the fixed-pitch family and drops the proportional one. vertical=1 leaves
  // nothing, and monospace=0 filters nothing.
  const std::set<std::string> fixed = list({{"monospace", "1"}});
  EXPECT_TRUE(fixed.count("IPAGothic"));
  EXPECT_FALSE(fixed.count("IPAPGothic"));
  EXPECT_TRUE(list({{"vertical", "1"}}).empty());
  EXPECT_EQ(list({{"monospace", "0"}}), all);
}

// Answers for the functions that ask the message layers, the backlog and the sound.
class CFakeSubsystems : public IEngineModule,
                        public IMessageLayerInfo,
                        public IBacklogPages,
                        public ISoundInfo {
 public:
  // The test expects 640 and 120 to be stored, so this false return comes with a filled size.
  bool GetCurrentLayerSize(int& width, int& height) override {
    width = 640, height = 120;
    return false;
  }
  // Only the layer "message" has fonts. The face value holds a comma that get_message_tags must
  // escape, and the output lists face before size.
  std::vector<CScriptBlock> GetPageFonts(const std::string& id) override {
    if (id != "message") return {};
    return {CScriptBlock(CScriptBlock::Tag, 0, "font", {{"size", "20"}, {"face", "a,b"}})};
  }
  int GetPageCount() override { return 2; }
  // Gives a record for any page number. So when pages 2 and -1 are refused, with a count of 2, the
  // range check is made by the caller and not here.
  bool GetPageCommands(int page, bool allFont, std::vector<CScriptBlock>& commands) override {
    commands = {CScriptBlock(CScriptBlock::Text, 1, "page" + std::to_string(page))};
    if (allFont) commands.insert(commands.begin(), CScriptBlock(CScriptBlock::Tag, 0, "font"));
    return false;
  }
  bool IsMusicPlaying() override { return true; }
  // The channels come in unsorted, so the order the test reads back comes from get_sound_info.
  std::vector<CChannel> GetEffectChannels() override {
    return {{"se2", true, 500}, {"Se1", false, 1000}, {"se10", true, 0}};
  }
};

TEST(VarSystem, MessageBacklogAndSoundQuestions) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  h.engine->AddModule(std::make_unique<CFakeSubsystems>());
  ASSERT_FALSE(h.Boot());
  CSaveData& save = h.engine->SaveData();
  // Four page records, one of each kind. In the expected strings, a text record starts with a
  // doubled backslash, a label with "*", an error with a backquote, and a tag with its name
  // followed by name,value pairs. Commas inside values are escaped with a backslash.
  save.AppendPageRecord("message", CScriptBlock(CScriptBlock::Text, 1, "a,b"));
  save.AppendPageRecord("message", CScriptBlock(CScriptBlock::Tag, 1, "r", {{"x", "1,2"}}));
  save.AppendPageRecord("message", CScriptBlock(CScriptBlock::Label, 2, "top"));
  save.AppendPageRecord("message", CScriptBlock(CScriptBlock::Error, 3, "bad"));
  auto run = [&](Attributes attributes) {
    RunVar(*h.engine, attributes);
    std::vector<std::string> values;
    const CVariant* size = h.engine->Variables().Find("r.size");
    for (int i = 0; size && i < size->GetInt(); ++i)
      values.push_back(h.Var("r." + std::to_string(i)));
    return values;
  };
  EXPECT_EQ(run({{"system", "get_message_tags"}, {"id", "message"}}),
            (std::vector<std::string>{"\\\\,a\\,b", "r,x,1\\,2", "*,top", "`,bad"}));
  EXPECT_EQ(run({{"system", "get_message_tags"}, {"id", "message"}, {"allfont", "1"}}),
            (std::vector<std::string>{"font,face,a\\,b,size,20", "\\\\,a\\,b", "r,x,1\\,2", "*,top",
                                      "`,bad"}));
  EXPECT_EQ(run({{"system", "get_backlog_tags"}, {"page", "1"}, {"allfont", "1"}}),
            (std::vector<std::string>{"font", "\\\\,page1"}));
  // A marker value lets the test see that a refused page stores nothing, not even an empty array.
  h.engine->Variables().SetString("r.size", "untouched");
  run({{"system", "get_backlog_tags"}, {"page", "2"}});
  run({{"system", "get_backlog_tags"}, {"page", "-1"}});
  EXPECT_EQ(h.Var("r.size"), "untouched");

  RunVar(*h.engine, {{"system", "get_backlog_size"}});
  EXPECT_EQ(h.Var("r"), "2");
  RunVar(*h.engine, {{"system", "get_message_layer_width"}});
  EXPECT_EQ(h.Var("r"), "640");
  RunVar(*h.engine, {{"system", "get_message_layer_height"}});
  EXPECT_EQ(h.Var("r"), "120");
  RunVar(*h.engine, {{"system", "get_sound_info"}});
  EXPECT_EQ(h.Var("r.playing"), "1");
  EXPECT_EQ(h.Var("r.size"), "3");
  // Byte order: upper case before lower case, "se10" before "se2".
  EXPECT_EQ(h.Var("r.0.id"), "Se1");
  EXPECT_EQ(h.Var("r.0.playing"), "0");
  EXPECT_EQ(h.Var("r.0.gain"), "1000");
  EXPECT_EQ(h.Var("r.1.id"), "se10");
  EXPECT_EQ(h.Var("r.2.id"), "se2");
  EXPECT_EQ(h.Var("r.2.gain"), "500");
}

}  // namespace
}  // namespace sorbeth::test
