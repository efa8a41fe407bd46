// Starting other programs: always with an argument vector and never through a shell, so that no
// text from a game can change what runs.
#pragma once

#include <string>
#include <vector>

namespace sorbeth {

// Starts argv[0] (searched in PATH) with the arguments argv and does not wait for it. Its standard
// input reads nothing. Returns true when it could not be started. Programs that have finished are
// collected by later calls (and by ReapFinishedPrograms), so none lingers as a zombie.
bool SpawnDetached(const std::vector<std::string>& argv);

// Collects the programs started by SpawnDetached that have finished; returns how many still run.
int ReapFinishedPrograms();

// Opens a web address or document with the desktop's default program (xdg-open).
// Returns true when xdg-open could not be started.
bool OpenAddressInBrowser(const std::string& address);

}  // namespace sorbeth
