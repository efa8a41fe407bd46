// The directories the engine works with: the running executable, the game directory, the root
// archive and the save directory. Paths are disk paths of this machine ("/" separated, absolute,
// without a trailing separator).
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace sorbeth {

// The full path of the running executable; `argv0` made absolute when the system cannot tell.
std::string ExecutablePath(const char* argv0);

// True when `directory` holds a game: a system.ini, a main.iet or a root archive (names matched
// without regard to case, as the games were written on a case-insensitive file system).
bool HoldsGame(const std::string& directory, const std::string& executable_path);

// Positional argument 0 when given; otherwise the executable's directory when it holds a game;
// otherwise `demo_directory` (the bundled demo game). The result is absolute.
std::string ChooseGameDirectory(const CApplicationArguments& args,
                                const std::string& executable_path,
                                const std::string& demo_directory);

// `<game dir>/<executable name up to its last dot>.pfs` when it opens for reading, else
// `<game dir>/root.pfs` when that opens; otherwise the executable's path itself, in which the file
// layer then finds no archive.
std::string ChooseRootArchive(const std::string& game_directory,
                              const std::string& executable_path);

// Where per-user data goes when the game's own save directory cannot be used.
struct SaveDirectoryEnvironment {
  std::string xdg_data_home;  // $XDG_DATA_HOME; ignored unless absolute
  std::string home;           // $HOME, for the default ~/.local/share
  static SaveDirectoryEnvironment FromProcess();
};

struct SaveDirectoryChoice {
  std::string path;
  bool fallback = false;  // the per-user directory replaced the configured one
  bool writable = false;  // false: nothing could be created or written; later saves will fail
};

// The configured save directory: the game directory when `save_path` (`ini.SavePath`, relative to
// the game directory, "\" or "/" separated) is empty, otherwise that directory, created one level
// deep. When it cannot be created or written, `<data home>/sorbeth/<game directory name>`, created
// as needed.
SaveDirectoryChoice ChooseSaveDirectory(const std::string& game_directory,
                                        const std::string& save_path,
                                        const SaveDirectoryEnvironment& environment);

}  // namespace sorbeth
