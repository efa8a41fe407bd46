/*
 * Reads the figures of the running process from Linux's /proc/self, opening and closing the file
 * or directory on each call.
 */
#include "platform/posix/ProcessStats.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>

namespace sorbeth {

int64_t ResidentMemoryBytes() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  long long size = 0, resident = 0;
  const bool read = std::fscanf(statm, "%lld %lld", &size, &resident) == 2;
  std::fclose(statm);
  // The second field of statm counts resident pages: 5000 pages of 4096 bytes give 20480000.
  return read ? resident * sysconf(_SC_PAGESIZE) : -1;
}

int OpenDescriptorCount() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    // Skips the "." and ".." entries.
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count - 1;  // the listing's own descriptor
}

}  // namespace sorbeth
