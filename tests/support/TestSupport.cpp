/*
 * Implements the shared test helpers declared in TestSupport.h. Temporary and working folders are
 * scoped objects that undo themselves in their destructors and swallow errors there. Data folders
 * and built programs come from paths fixed at build time, with SORBETH_TESTDATA taking precedence
 * for third-party data. RunCommand spawns a program without a shell and gathers its combined
 * output through a pipe.
 */
#include "support/TestSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace sorbeth::test {

namespace fs = std::filesystem;

// Up to 100 names of process id plus a random number are tried; create_directory returns false for
// an existing folder, so a clash just tries again, and the constructor throws once all tries fail.
CTempDir::CTempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("sorbeth-test-" + std::to_string(::getpid()) +
                                                      "-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

CTempDir::~CTempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when the folder is already gone.
  fs::remove_all(path_, ec);
}

// previous_ is read in the initialiser, before the change, so the destructor can return there; the
// working directory is process-wide, so every thread sees the change.
CWorkingDir::CWorkingDir(const fs::path& dir) : previous_(fs::current_path()) {
  fs::current_path(dir);
}

CWorkingDir::~CWorkingDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // A file that cannot be opened yields an empty string, the same as an empty file.
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path SharedTestData() {
  // A non-empty variable decides alone: if its folder does not exist the result is empty, with no
  // fallback to the configured path.
  if (const char* env = std::getenv("SORBETH_TESTDATA"); env && *env) {
    if (fs::exists(env)) return env;
    return {};
  }
  fs::path configured = SORBETH_SHARED_TESTDATA;
  if (!configured.empty() && fs::exists(configured)) return configured;
  return {};
}

fs::path SourceDir() {
  return SORBETH_SOURCE_DIR;
}
fs::path ProjectTestData() {
  return SourceDir() / "testdata";
}
std::string EngineExe() {
  return SORBETH_EXE;
}
std::string ConsoleExe() {
  return SORBETH_CONSOLE_EXE;
}
std::string MjaExe() {
  return SORBETH_MJA_EXE;
}
std::string NativeTestModule(const std::string& name) {
  return std::string(SORBETH_BUILD_TESTS_DIR) + "/test_native_" + name + ".so";
}
std::string PackExe() {
  return SORBETH_PACK_EXE;
}

CommandResult RunCommand(const std::vector<std::string>& argv) {
  CommandResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and standard error both go to the pipe's write end, and the child drops the
  // read end.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end before reading, so the read loop sees end of file once the
  // child and its descendants exit; reading everything before waitpid keeps a child from blocking
  // on a full pipe.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return result;
  }
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) result.output.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal reports -1, the same as a program that could not be started.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string CaseName(std::string_view title) {
  std::string name;
  bool wordStart = true;
  for (char c : title) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) {
      wordStart = true;
      continue;
    }
    // Only lower-case letters are raised, and a digit can begin a word: "2 fast cars" gives
    // "2FastCars".
    name += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    wordStart = false;
  }
  return name;
}

}  // namespace sorbeth::test
