/*
 * Keeps a process-wide list of the children it started. SpawnDetached reaps finished children,
 * starts the new program and adds its pid to the list. ReapFinishedPrograms removes finished
 * children with a non-blocking waitpid.
 */
#include "platform/posix/Spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace sorbeth {
namespace {

std::vector<pid_t>& RunningPrograms() {
  static std::vector<pid_t> pids;
  return pids;
}

}  // namespace

int ReapFinishedPrograms() {
  auto& pids = RunningPrograms();
  // With WNOHANG, waitpid returns 0 for a child that still runs, so that pid stays in the list.
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || r < 0;  // finished, or not our child any more
  });
  return static_cast<int>(pids.size());
}

bool SpawnDetached(const std::vector<std::string>& argv) {
  ReapFinishedPrograms();
  if (argv.empty() || argv[0].empty()) return true;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // posix_spawnp takes a null-terminated char* array; the strings of argv outlive the call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return true;
  // Opens /dev/null as descriptor 0 in the child only.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // When rc is nonzero nothing was started and no pid is recorded.
  if (rc != 0) return true;
  RunningPrograms().push_back(pid);
  return false;
}

bool OpenAddressInBrowser(const std::string& address) {
  return SpawnDetached({"xdg-open", address});
}

}  // namespace sorbeth
