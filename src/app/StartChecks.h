// The reasons a game cannot start, or starts otherwise than its writer meant, told before its
// window opens: each one English line that names the setting or the file at fault.
#pragma once

#include <string>
#include <vector>

#include "base/Ini.h"

namespace sorbeth {

struct CStartProblems {
  std::vector<std::string> fatal;     // the game cannot start
  std::vector<std::string> warnings;  // it starts, but not as system.ini says
};

// The largest logical screen side accepted from WIDTH and HEIGHT.
inline constexpr int kMaxScreenSide = 16384;

// Checks the values of system.ini's section "WINDOWS" (`found` false: there is no system.ini):
// WIDTH and HEIGHT must be whole numbers from 1 to kMaxScreenSide, BOOT must not be empty;
// a CHARSET that names no known encoding, a negative SURFACE_CACHE_SIZE and a missing
// system.ini are warnings.
CStartProblems CheckSettings(const CIni& ini, bool found);

// Checks that the boot scenario `boot` (or `boot`.iet) can be read from the game folder (the
// working directory) or its archives; when it cannot, a fatal line says why: a folder of that
// name, a root archive that is not one or whose index is damaged, or no such file at all.
void CheckBootFile(const std::string& boot, const std::string& rootArchive,
                   CStartProblems& problems);

}  // namespace sorbeth
