// Reading a whole game file (loose on disk or inside an archive) into memory.
#pragma once

#include <string>

namespace sorbeth {

// Reads the game file `name` through the archive-aware file layer into `bytes`. Returns true when
// it cannot be opened or read whole.
bool ReadGameFile(const std::string& name, std::string& bytes);

}  // namespace sorbeth
