// The watchdog thread: after a close it gives the run a moment, then writes the long-frame line
// with the place the engine is at and ends the process (recorded here instead); a run that ended
// by itself is left alone.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "app/Watchdog.h"
#include "base/Log.h"
#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
const CWatchdog::Graces kShort{milliseconds(100), milliseconds(100)};

// The log at level 1 into a file, as mode 1 writes it.
class CLogToFile {
 public:
  CLogToFile() : path_(dir_.Path() / "log.txt") {
    file_ = std::fopen(path_.c_str(), "w");
    CLog::Instance().SetMode(1);
    CLog::Instance().SetLevel(1);
    CLog::Instance().SetConsole(file_);
  }
  ~CLogToFile() {
    CLog::Instance().Reset();
    std::fclose(file_);
  }
  std::string Text() const { return ReadFileBytes(path_); }

 private:
  CTempDir dir_;
  std::filesystem::path path_;
  FILE* file_ = nullptr;
};

TEST(Watchdog, AfterACloseTheStuckRunEndsWithTheLongFrameLine) {
  CLogToFile log;
  CRunningPlace place;
  place.BeginFrame();
  place.SetCommand("main.iet", 7, kUtf8);
  place.SetScript("main.iet:3", kUtf8);
  std::promise<int> ended;
  CWatchdog watchdog([&](int status) { ended.set_value(status); }, kShort);
  watchdog.Watch(&place);
  const auto start = Clock::now();
  watchdog.CloseRequested();
  std::future<int> status = ended.get_future();
  ASSERT_EQ(status.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  const auto took = Clock::now() - start;
  EXPECT_EQ(status.get(), 3);
  EXPECT_GE(took, kShort.close);
  EXPECT_LT(took, milliseconds(600));
  EXPECT_NE(log.Text().find("main.iet(7): [Lua] main.iet:3: 1フレームの実行が0秒を超えています。"),
            std::string::npos)
      << log.Text();
}

TEST(Watchdog, ARunThatEndsByItselfIsLeftAlone) {
  int ends = 0;
  {
    CWatchdog watchdog([&](int) { ++ends; }, kShort);
    watchdog.CloseRequested();
    watchdog.Disarm();
    std::this_thread::sleep_for(kShort.close + milliseconds(100));
  }
  EXPECT_EQ(ends, 0);
}

}  // namespace
}  // namespace sorbeth::test
