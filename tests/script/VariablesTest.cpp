#include "script/SorbethVariables.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <climits>
#include <string>

#include "base/RecordStream.h"

namespace sorbeth {
namespace {

using test::Bytes;

std::string Record(const ISerializable& object) {
  CRecordStream out;
  object.Serialize(out);
  out.Finish();
  return std::string(out.Bytes());
}

void Load(ISerializable& object, std::string_view bytes) {
  CRecordStream in;
  in.Load(bytes.data(), bytes.size());
  object.Deserialize(in);
}

TEST(Variant, TextToInt) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"-5", -5},
      {"12abc", 12},
      {" 42", 42},
      {"+7", 7},
      {"0x1F", 31},
      {"0X1f", 31},
      {"0x", 0},
      {"0xg", 0},
      {"-0x10", 0},  // only a leading "0x" selects base 16
      {"007", 7},
      {"2147483648", INT_MIN},
      {"4294967295", -1},
      {"4294967296", -1},
      {"-4294967296", -1},
      {"0x100000000", -1},
      {"-2147483648", INT_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CVariant::TextToInt(c.text), c.value) << c.text;
    EXPECT_EQ(CVariant(std::string_view(c.text)).GetInt(), c.value) << c.text;
  }
}

TEST(Variant, IsNumeric) {
  const struct {
    const char* text;
    bool numeric;
  } cases[] = {
      {"", true},      {"-", true},      {"123", true},  {"-123", true}, {"0x1F", true},
      {"0X", true},    {"0xfF09", true}, {"+1", false},  {" 1", false},  {"1a", false},
      {"-0x1", false}, {"0xZ", false},   {"--1", false}, {"1-", false},  {"1.5", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CVariant::IsNumericText(c.text), c.numeric) << c.text;
    EXPECT_EQ(CVariant(std::string_view(c.text)).IsNumeric(), c.numeric) << c.text;
  }
  EXPECT_TRUE(CVariant(-5).IsNumeric());
}

TEST(Variant, ConversionsFollowEveryAssignment) {
  CVariant value;
  EXPECT_FALSE(value.IsString());
  EXPECT_EQ(value.GetString(), "0");
  value.SetInt(-12);
  EXPECT_EQ(value.GetString(), "-12");
  value.SetString("34");
  EXPECT_TRUE(value.IsString());
  EXPECT_EQ(value.GetInt(), 34);
  value.SetString("0x10");
  EXPECT_EQ(value.GetInt(), 16);
  EXPECT_EQ(value.GetString(), "0x10");
  value.SetInt(7);
  EXPECT_EQ(value.GetString(), "7");
  EXPECT_EQ(value.GetInt(), 7);
}

TEST(Variables, AbsentVariablesReadAsZeroAndEmpty) {
  CVariables vars;
  EXPECT_EQ(vars.Find("a"), nullptr);
  EXPECT_EQ(vars.GetInt("a"), 0);
  EXPECT_EQ(vars.GetString("a"), "");
  EXPECT_EQ(vars.Find("a"), nullptr);  // reading does not create
  EXPECT_FALSE(vars.SetString("a", "x"));
  EXPECT_FALSE(vars.SetInt("A", 3));  // names are case-sensitive
  EXPECT_EQ(vars.GetString("a"), "x");
  EXPECT_EQ(vars.GetInt("A"), 3);
}

TEST(SorbethVariables, LocalScopes) {
  CSorbethVariables vars;
  vars.SetEncoding(kUtf8);
  EXPECT_EQ(vars.TopScope(), nullptr);
  vars.PopScope();  // nothing to close

  // A macro called with a=1: its parameter is local.
  vars.PushScope();
  ASSERT_NE(vars.TopScope(), nullptr);
  EXPECT_EQ(vars.TopScope()->Encoding(), kUtf8);
  vars.TopScope()->SetString("a", "1");
  EXPECT_EQ(vars.EvaluateToString("a"), "1");
  EXPECT_EQ(vars.GetInt("a"), 1);
  EXPECT_EQ(vars.Find("a"), vars.TopScope()->Find("a"));

  // Writes go to the global variables, which the local one hides.
  vars.SetInt("a", 9);
  EXPECT_EQ(vars.GetInt("a"), 1);

  // Only the innermost scope is consulted.
  vars.PushScope();
  EXPECT_EQ(vars.GetInt("a"), 9);
  EXPECT_EQ(vars.ScopeCount(), 2u);
  vars.PopScope();
  EXPECT_EQ(vars.GetInt("a"), 1);

  vars.PopScope();
  EXPECT_EQ(vars.GetInt("a"), 9);
  EXPECT_EQ(vars.TopScope(), nullptr);

  // After the return a name that only the macro had is created globally on first reference.
  vars.PushScope();
  vars.TopScope()->SetString("b", "1");
  EXPECT_EQ(vars.EvaluateToString("b"), "1");
  vars.PopScope();
  EXPECT_EQ(vars.Find("b"), nullptr);
  EXPECT_EQ(vars.EvaluateToString("b"), "0");
  EXPECT_NE(vars.Find("b"), nullptr);
}

TEST(SorbethVariables, ChangeFlagsFollowThePrefixes) {
  CSorbethVariables vars;
  const struct {
    const char* name;
    bool asString;
    const char* value;
    bool global;
    bool system;
  } steps[] = {
      {"g.x", false, "1", true, false},
      {"g.x", false, "1", false, false},  // the value it already has
      {"g.x", true, "1", true, false},    // same text, but now a string
      {"g.x", true, "1", false, false},
      {"g.x", true, "2", true, false},
      {"s.bgmvol", false, "1000", false, true},
      {"s.bgmvol", false, "1000", false, false},
      {"s.bgmvol", false, "500", false, true},
      {"t.x", false, "1", false, false},
      {"x", true, "abc", false, false},
      {"gx", false, "1", false, false},
      {"G.x", false, "1", false, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name + std::string(" = ") + step.value);
    if (step.asString) {
      vars.SetString(step.name, step.value);
    } else {
      vars.SetInt(step.name, CVariant::TextToInt(step.value));
    }
    EXPECT_EQ(vars.GetString(step.name), step.value);
    EXPECT_EQ(vars.TakeGlobalChanged(), step.global);
    EXPECT_EQ(vars.TakeSystemChanged(), step.system);
    EXPECT_FALSE(vars.TakeGlobalChanged());  // taking clears
    EXPECT_FALSE(vars.TakeSystemChanged());
  }

  // Local parameters are not persistent variables of the store.
  vars.PushScope();
  vars.TopScope()->SetString("g.param", "1");
  EXPECT_FALSE(vars.TakeGlobalChanged());
  // The flags stay raised until they are taken.
  vars.SetInt("g.y", 1);
  vars.SetInt("s.y", 1);
  vars.SetInt("g.y", 2);
  EXPECT_TRUE(vars.TakeGlobalChanged());
  EXPECT_TRUE(vars.TakeSystemChanged());
}

TEST(SorbethVariables, PersistentSubsets) {
  CSorbethVariables vars;
  vars.SetInt("g.count", 3);
  vars.SetString("g.name", "abc");
  vars.SetInt("s.bgmvol", 1000);
  vars.SetInt("x", 1);
  vars.SetInt("t.g.x", 1);
  vars.PushScope();
  vars.TopScope()->SetString("g.local", "1");
  EXPECT_EQ(vars.CollectPersistent(CSorbethVariables::kGlobalPrefix),
            (std::map<std::string, std::string>{{"g.count", "3"}, {"g.name", "abc"}}));
  EXPECT_EQ(vars.CollectPersistent(CSorbethVariables::kSystemPrefix),
            (std::map<std::string, std::string>{{"s.bgmvol", "1000"}}));
  vars.TakeGlobalChanged();
  vars.TakeSystemChanged();

  // Reading the system file: listed variables take its texts, the others keep their values, and
  // the file is not marked for rewriting by what was just read from it.
  vars.RestorePersistent({{"s.bgmvol", "500"}, {"s.other", "x"}});
  EXPECT_EQ(vars.GetString("s.bgmvol"), "500");
  EXPECT_TRUE(vars.Find("s.bgmvol")->IsString());
  EXPECT_EQ(vars.GetString("s.other"), "x");
  EXPECT_EQ(vars.GetInt("g.count"), 3);
  EXPECT_FALSE(vars.TakeSystemChanged());
  EXPECT_FALSE(vars.TakeGlobalChanged());
}

TEST(SorbethVariables, RecordLayout) {
  CSorbethVariables vars;
  vars.SetInt("x", 5);
  vars.SetInt("g.a", 1);
  vars.SetInt("s.b", 1);
  vars.SetInt("t.c", 1);
  // Header 3 x 8 + 4 = 28 bytes; key 1 at 28 (count 1, the quote byte), key 2 at 33 (one entry,
  // "x" -> "5"), key 3 at 47 (no scope).
  EXPECT_EQ(Record(vars), Bytes({3, 0, 0, 0, 1, 0, 0, 0,   28, 0, 0, 0, 2,   0, 0, 0,    33,
                                 0, 0, 0, 3, 0, 0, 0, 47,  0,  0, 0, 1, 0,   0, 0, '\'', 1,
                                 0, 0, 0, 1, 0, 0, 0, 'x', 1,  0, 0, 0, '5', 0, 0, 0,    0}));
}

TEST(SorbethVariables, RecordRoundTrip) {
  CSorbethVariables saved;
  saved.SetInt("x", 5);
  saved.SetString("name", "abc");
  saved.SetString("empty", "");
  saved.SetInt("g.a", 1);
  saved.SetInt("s.b", 2);
  saved.SetInt("t.c", 3);
  saved.PushScope();
  saved.TopScope()->SetString("p", "outer");
  saved.PushScope();
  saved.TopScope()->SetString("p", "inner");
  saved.TopScope()->SetString("t.q", "1");

  CSorbethVariables loaded;
  loaded.SetInt("old", 1);
  loaded.SetInt("g.old", 1);
  loaded.TakeGlobalChanged();
  Load(loaded, Record(saved));

  // The global variables are replaced, all as strings; the persistent and temporary families are
  // not part of a save slot.
  EXPECT_EQ(loaded.Entries().size(), 3u);
  EXPECT_TRUE(loaded.Find("x")->IsString());
  EXPECT_EQ(loaded.GetString("x"), "5");
  EXPECT_EQ(loaded.GetString("name"), "abc");
  EXPECT_NE(loaded.CVariables::Find("empty"), nullptr);
  EXPECT_EQ(loaded.CVariables::Find("old"), nullptr);
  EXPECT_EQ(loaded.CVariables::Find("g.old"), nullptr);
  EXPECT_EQ(loaded.CVariables::Find("g.a"), nullptr);
  EXPECT_FALSE(loaded.TakeGlobalChanged());
  EXPECT_EQ(loaded.Quotes(), std::set<char>{'\''});

  // The scopes come back in order, innermost on top.
  ASSERT_EQ(loaded.ScopeCount(), 2u);
  EXPECT_EQ(loaded.GetString("p"), "inner");
  EXPECT_EQ(loaded.TopScope()->Find("t.q"), nullptr);
  loaded.PopScope();
  EXPECT_EQ(loaded.GetString("p"), "outer");
  loaded.PopScope();

  // A restored integer is a numeric string: it still compares and adds as before.
  EXPECT_EQ(loaded.EvaluateToString("x==5"), "1");
  EXPECT_EQ(loaded.EvaluateToString("x+1"), "6");

  // Writing the loaded store gives the same record again.
  saved.PopScope();
  saved.PopScope();
  EXPECT_EQ(Record(loaded), Record(saved));
}

TEST(SorbethVariables, DamagedRecordsKeepValues) {
  CSorbethVariables saved;
  saved.SetString("a", "first");
  saved.SetString("b", "second");
  saved.PushScope();
  saved.TopScope()->SetString("p", "1");
  const std::string record = Record(saved);

  // Every cut of the record: each part of the store is either fully replaced or left as it was.
  for (size_t size = 0; size < record.size(); ++size) {
    SCOPED_TRACE("record cut to " + std::to_string(size) + " bytes");
    CSorbethVariables vars;
    vars.SetString("kept", "yes");
    vars.PushScope();
    vars.PushScope();
    vars.TopScope()->SetString("p", "old");
    Load(vars, std::string_view(record).substr(0, size));

    if (vars.CVariables::Find("kept")) {
      EXPECT_EQ(vars.Entries().size(), 1u);
    } else {
      EXPECT_EQ(vars.Entries().size(), 2u);
      EXPECT_EQ(vars.GetString("b"), "second");
    }
    if (vars.ScopeCount() == 2) {
      EXPECT_EQ(vars.GetString("p"), "old");
    } else {
      ASSERT_EQ(vars.ScopeCount(), 1u);
      EXPECT_EQ(vars.GetString("p"), "1");
    }
    EXPECT_EQ(vars.Quotes(), std::set<char>{'\''});
  }

  // A record without the fields changes nothing.
  CSorbethVariables vars;
  vars.SetInt("kept", 1);
  vars.PushScope();
  Load(vars, Bytes({0, 0, 0, 0}));
  EXPECT_EQ(vars.GetInt("kept"), 1);
  EXPECT_EQ(vars.ScopeCount(), 1u);

  // Counts that claim more than the record holds read nothing past its end.
  const std::string lying =
      Bytes({3,    0,    0,    0,    1,    0,    0,    0,    28,   0,    0,    0,   2, 0,
             0,    0,    32,   0,    0,    0,    3,    0,    0,    0,    36,   0,   0, 0,
             0x7F, 0x7F, 0x7F, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F});
  Load(vars, lying);
  EXPECT_EQ(vars.GetInt("kept"), 1);
  EXPECT_EQ(vars.ScopeCount(), 1u);
}

}  // namespace
}  // namespace sorbeth
