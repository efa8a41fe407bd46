// `callnative`: libraries of the game folder are called by the contract (answer copied, given back
// through Delete, library unloaded); every failure is an empty answer; a module name that would
// leave the game folder is refused with a log line.
#include <gtest/gtest.h>

#include <filesystem>

#include "LuaHarness.h"
#include "lua/NativeModule.h"

namespace sorbeth::test {
namespace {

constexpr const char* kRefused = "ゲームフォルダーの外のモジュールは呼び出せません。";

class NativeModule : public ::testing::Test {
 protected:
  NativeModule() {
    std::filesystem::create_directories(h.GameDir() / "plugins");
    std::filesystem::copy_file(NativeTestModule("EchoModule"), h.GameDir() / "plugins" / "echo.so");
    std::filesystem::copy_file(NativeTestModule("NoDeleteModule"), h.GameDir() / "nodelete.so");
    EXPECT_FALSE(h.Boot());
  }

  // The answer of one callnative, stored in r (which starts as "unset").
  std::string Call(const std::string& module, const std::string& method,
                   const std::string& param = "abc") {
    h.engine->Variables().SetString("r", "unset");
    h.engine->Execute(
        CScriptBlock(CScriptBlock::Tag, 7, "callnative",
                     {{"module", module}, {"method", method}, {"param", param}, {"result", "r"}}),
        false);
    return h.Var("r");
  }

  CLuaHarness h{Files{{"main.iet", "[stop]"}}};
};

TEST_F(NativeModule, CallsTheExportAndCopiesTheAnswer) {
  EXPECT_EQ(Call("plugins/echo.so", "Echo"), "echo:abc");
  // Game separators and a case that differs from the disk, as Windows games write them.
  EXPECT_EQ(Call("Plugins\\Echo.so", "Echo", "日本"), "echo:日本");
  // A Windows library name finds the library built for this system.
  EXPECT_EQ(Call("plugins/echo.dll", "Echo"), "echo:abc");
}

TEST_F(NativeModule, EveryFailureIsAnEmptyAnswer) {
  EXPECT_EQ(Call("plugins/echo.so", "Missing"), "");
  EXPECT_EQ(Call("plugins/echo.so", "Null"), "");
  EXPECT_EQ(Call("nodelete.so", "Echo"), "");
  EXPECT_EQ(Call("absent.so", "Echo"), "");
  EXPECT_EQ(Call("", "Echo"), "");
  // A file that is not a library.
  EXPECT_EQ(Call("main.iet", "Echo"), "");
  EXPECT_FALSE(h.Logged(kRefused));
}

TEST_F(NativeModule, NamesThatLeaveTheGameFolderAreRefused) {
  // The real library lies outside the game folder; every way of naming it there is refused.
  const std::string outside = NativeTestModule("EchoModule");
  std::filesystem::create_symlink(outside, h.GameDir() / "link.so");
  const std::string relative = std::filesystem::relative(outside, h.GameDir()).generic_string();
  for (const std::string& module :
       {relative, std::string("../game/plugins/echo.so"), std::string("plugins\\..\\..\\x.so"),
        outside, std::string("C:\\echo.so"), std::string("link.so")}) {
    SCOPED_TRACE(module);
    h.log.clear();
    EXPECT_EQ(Call(module, "Echo"), "");
    // The trace line of the command, then the refusal.
    ASSERT_EQ(h.log.size(), 2u);
    EXPECT_EQ(h.log[1], "main.iet(7): [callnative module=\"" + module + "\"] " + kRefused);
  }
  // ".." inside a longer name is an ordinary name.
  std::filesystem::copy_file(NativeTestModule("EchoModule"), h.GameDir() / "a..b.so");
  EXPECT_EQ(Call("a..b.so", "Echo"), "echo:abc");
}

}  // namespace
}  // namespace sorbeth::test
