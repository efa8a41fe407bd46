/*
 * Checks how LoadConfiguration turns INI-style text into "ini."-prefixed entries of a
 * CDynamicVariables store, and how CharsetEncoding maps the stored charset name to a scenario
 * encoding. Every key receives a default even from an empty text, so readers can query the store
 * without checking Has first. The parameterised suite feeds edge-case texts and compares width,
 * boot script and side picture, which between them show how numbers, kept strings and raw bytes
 * are read. Only an exactly written [WINDOWS] section feeds the store.
 */
#include "app/Configuration.h"

#include <gtest/gtest.h>

namespace sorbeth {
namespace {

// An empty text stands for no file: numbers default to 0 except width 800 and height 600, flags to
// false, and strings to empty except Boot and Charset.
TEST(Configuration, AbsentFileGivesEveryDefault) {
  CDynamicVariables store;
  LoadConfiguration("", store);
  EXPECT_EQ(store.GetInt("ini.Width"), 800);
  EXPECT_EQ(store.GetInt("ini.Height"), 600);
  EXPECT_EQ(store.GetString("ini.Boot"), "main.iet");
  EXPECT_EQ(store.GetString("ini.Charset"), "Shift_JIS");
  for (const char* key : {"ini.SurfaceCacheSize", "ini.DebugMode", "ini.DebugLevel"}) {
    EXPECT_TRUE(store.Has(key)) << key;
    EXPECT_EQ(store.GetInt(key), 0) << key;
  }
  for (const char* key : {"ini.SideCut", "ini.ScreenSaver", "ini.Frameless", "ini.Resizable",
                          "ini.FixedAspectRatio", "ini.ForceSoftwareRender"}) {
    EXPECT_TRUE(store.Has(key)) << key;
    EXPECT_FALSE(store.GetBool(key)) << key;
  }
  for (const char* key : {"ini.SidePicture", "ini.ScreenSaverTitle", "ini.SavePath"}) {
    EXPECT_TRUE(store.Has(key)) << key;
    EXPECT_EQ(store.GetString(key), "") << key;
  }
}

// The lines end in CRLF and the values come back without the carriage return. Flags take any
// nonzero number as true, as RESIZABLE=2 and FIXED_ASPECT_RATIO=-1 show, and the title's raw bytes
// pass through unchanged.
TEST(Configuration, EveryKeyOfTheWindowsSectionIsRead) {
  CDynamicVariables store;
  LoadConfiguration(
      "[WINDOWS]\r\n"
      "WIDTH=1280\r\nHEIGHT=720\r\nSIDECUT=1\r\nSIDE_PICTURE=side.png\r\n"
      "SURFACE_CACHE_SIZE=64\r\nBOOT=first.iet\r\nCHARSET=UTF-8\r\nDEBUG_MODE=2\r\n"
      "DEBUG_LEVEL=3\r\nSCREEN_SAVER=1\r\nSCREEN_SAVER_TITLE=\x83\x5C\x83\x74\x83\x67\r\n"
      "SAVEPATH=save\r\nFRAMELESS=1\r\nRESIZABLE=2\r\nFIXED_ASPECT_RATIO=-1\r\n"
      "FORCE_SOFTWARE_RENDER=1\r\n",
      store);
  EXPECT_EQ(store.GetInt("ini.Width"), 1280);
  EXPECT_EQ(store.GetInt("ini.Height"), 720);
  EXPECT_TRUE(store.GetBool("ini.SideCut"));
  EXPECT_EQ(store.GetString("ini.SidePicture"), "side.png");
  EXPECT_EQ(store.GetInt("ini.SurfaceCacheSize"), 64);
  EXPECT_EQ(store.GetString("ini.Boot"), "first.iet");
  EXPECT_EQ(store.GetString("ini.Charset"), "UTF-8");
  EXPECT_EQ(store.GetInt("ini.DebugMode"), 2);
  EXPECT_EQ(store.GetInt("ini.DebugLevel"), 3);
  EXPECT_TRUE(store.GetBool("ini.ScreenSaver"));
  EXPECT_EQ(store.GetString("ini.ScreenSaverTitle"), "\x83\x5C\x83\x74\x83\x67");
  EXPECT_EQ(store.GetString("ini.SavePath"), "save");
  EXPECT_TRUE(store.GetBool("ini.Frameless"));
  EXPECT_TRUE(store.GetBool("ini.Resizable"));
  EXPECT_TRUE(store.GetBool("ini.FixedAspectRatio"));
  EXPECT_TRUE(store.GetBool("ini.ForceSoftwareRender"));
}

// One row of the edge-case table; name becomes the generated test's name through the lambda given
// to INSTANTIATE_TEST_SUITE_P.
struct EdgeCase {
  const char* name;
  std::string text;
  int width;
  std::string boot;
  std::string side_picture;
};

// gtest prints a failing parameter through this overload; printing only the name keeps the raw
// byte strings of text out of the log.
void PrintTo(const EdgeCase& c, std::ostream* os) {
  *os << c.name;
}

class ConfigurationEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(ConfigurationEdge, ReadsLikeTheEngine) {
  CDynamicVariables store;
  LoadConfiguration(GetParam().text, store);
  EXPECT_EQ(store.GetInt("ini.Width"), GetParam().width);
  EXPECT_EQ(store.GetString("ini.Boot"), GetParam().boot);
  EXPECT_EQ(store.GetString("ini.SidePicture"), GetParam().side_picture);
}

// Traced cases: "1280 wide screen" reads as 1280, while string values keep everything after '=',
// including "; note". An empty WIDTH keeps 800, but an empty BOOT replaces main.iet with an empty
// string. Header and key match only in upper case and without spaces, keys outside [WINDOWS] are
// ignored, and a second [WINDOWS] header starts over, so BOOT=a.iet from the first section is lost
// and main.iet returns.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationEdge,
    testing::Values(
        EdgeCase{"EmptyWidthKeepsTheDefaultEmptyBootIsKept", "[WINDOWS]\nWIDTH=\nBOOT=\n", 800, "",
                 ""},
        EdgeCase{"CommentAfterAValue",
                 "[WINDOWS]\nWIDTH=1280 wide screen\nSIDE_PICTURE=side.png ; note\n", 1280,
                 "main.iet", "side.png ; note"},
        EdgeCase{"KeyLineWithoutEquals", "[WINDOWS]\nWORD\nWIDTH=1024\n", 800, "main.iet", ""},
        EdgeCase{"HeaderWithSpaces", "[ WINDOWS ]\nWIDTH=1024\n", 800, "main.iet", ""},
        EdgeCase{"LowerCaseHeader", "[windows]\nWIDTH=1024\n", 800, "main.iet", ""},
        EdgeCase{"LowerCaseKey", "[WINDOWS]\nwidth=1024\n", 800, "main.iet", ""},
        EdgeCase{"OtherSectionsAreIgnored", "WIDTH=1\n[OTHER]\nWIDTH=2\n", 800, "main.iet", ""},
        EdgeCase{"SecondWindowsHeaderReplacesTheFirst",
                 "[WINDOWS]\nWIDTH=1024\nBOOT=a.iet\n[OTHER]\n[WINDOWS]\nWIDTH=640\n", 640,
                 "main.iet", ""},
        EdgeCase{"DoubleByteNamesStayWhole",
                 "[WINDOWS]\nBOOT=\x95\x5C.iet\nSIDE_PICTURE=\x83\x5D\x81\x3D.png\n", 800,
                 "\x95\x5C.iet", "\x83\x5D\x81\x3D.png"},
        EdgeCase{"FileEndingInALeadByte", "[WINDOWS]\nWIDTH=900\nBOOT=a\x81", 900, "a\x81", ""}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// Only "UTF-8", compared without regard to letter case, selects UTF-8; anything else, including
// "utf8", a trailing space or an empty name, falls back to Shift_JIS.
TEST(Configuration, CharsetChoosesTheScenarioEncoding) {
  const std::pair<std::string, TextEncoding> cases[] = {
      {"UTF-8", kUtf8},      {"utf-8", kUtf8},
      {"Utf-8", kUtf8},      {"utf8", kShiftJis},
      {"UTF_8", kShiftJis},  {"Shift_JIS", kShiftJis},
      {"", kShiftJis},       {"utf-8 ", kShiftJis},
      {"EUC-JP", kShiftJis}, {"\x82\x95tf-8", kShiftJis},
  };
  for (const auto& [charset, expected] : cases)
    EXPECT_EQ(CharsetEncoding(charset), expected) << charset;

  CDynamicVariables store;
  // Spaces around key and value are trimmed, so "CHARSET = UTF-8 " still gives UTF-8.
  LoadConfiguration("[WINDOWS]\nCHARSET = UTF-8 \n", store);
  EXPECT_EQ(CharsetEncoding(store.GetString("ini.Charset")), kUtf8);
  // Loading an empty text into the same store puts the default back, so each load overwrites
  // earlier values rather than keeping them.
  LoadConfiguration("", store);
  EXPECT_EQ(CharsetEncoding(store.GetString("ini.Charset")), kShiftJis);
}

}  // namespace
}  // namespace sorbeth
