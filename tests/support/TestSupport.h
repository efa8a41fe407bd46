// Helpers shared by the tests: temporary folders, file bytes, third-party data, running programs.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sorbeth::test {

// A fresh folder under the system's temporary folder, removed with the object.
class CTempDir {
 public:
  CTempDir();
  ~CTempDir();
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Changes the process's working directory for the object's lifetime.
class CWorkingDir {
 public:
  explicit CWorkingDir(const std::filesystem::path& dir);
  ~CWorkingDir();

 private:
  std::filesystem::path previous_;
};

// IPA Gothic, which the install script installs (tests that need it skip without it).
inline constexpr const char* kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Bytes given as numbers (0 to 255) and characters: {4, 0, 'a'}.
std::string Bytes(std::initializer_list<int> values);

std::string ReadFileBytes(const std::filesystem::path& path);
// Writes `bytes`, creating parent folders.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// The folder of third-party test data, or an empty path when this checkout has none.
std::filesystem::path SharedTestData();
// The project's own fixtures (testdata/ at the root of the checkout).
std::filesystem::path ProjectTestData();
std::filesystem::path SourceDir();

struct CommandResult {
  int status = -1;     // exit status, or -1 when the program could not run or was killed
  std::string output;  // standard output and standard error, interleaved
};
// Runs a program with an argument vector (no shell) and collects its output.
CommandResult RunCommand(const std::vector<std::string>& argv);

std::string EngineExe();
std::string PackExe();
std::string ConsoleExe();
std::string MjaExe();
// A native module built for the Lua bridge's tests ("EchoModule", "NoDeleteModule").
std::string NativeTestModule(const std::string& name);

// A test-case title as a test name: its words run together, each begun with a capital, anything
// that is not an ASCII letter or digit dropped ("value and flag" -> "ValueAndFlag").
std::string CaseName(std::string_view title);

}  // namespace sorbeth::test

// Skips the current test when the third-party data is absent.
#define SORBETH_REQUIRE_SHARED_TESTDATA()                                       \
  do {                                                                          \
    if (::sorbeth::test::SharedTestData().empty())                              \
      GTEST_SKIP() << "third-party test data not found (set SORBETH_TESTDATA)"; \
  } while (0)
