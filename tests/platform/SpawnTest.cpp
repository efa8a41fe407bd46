/*
 * Tests SpawnDetached, which starts a program without waiting for it and returns true when it
 * cannot start. WaitUntil polls for the child's effects, since they appear asynchronously.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/posix/Spawn.h"
#include "support/TestSupport.h"

namespace sorbeth {
namespace {

// Polls up to 500 times at 10 ms, about five seconds, then checks once more.
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

TEST(Spawn, PassesAnArgumentAsOneWordWithoutAShell) {
  test::CTempDir dir;
  // A shell would run the second command and split the name at the blanks.
  const std::string name = "a b; touch pwned $(id)";
  // False means the program started.
  ASSERT_FALSE(SpawnDetached({"touch", (dir / name).string()}));
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir / name); }));
  EXPECT_TRUE(WaitUntil([] { return ReapFinishedPrograms() == 0; }));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  // A file named "pwned" in the working directory would show that part of the name ran as a
  // command.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("pwned")));
}

TEST(Spawn, ReportsAProgramThatCannotStart) {
  // Both a missing program and an empty argument list report failure.
  EXPECT_TRUE(SpawnDetached({"sorbeth-no-such-program-here"}));
  EXPECT_TRUE(SpawnDetached({}));
}

}  // namespace
}  // namespace sorbeth
