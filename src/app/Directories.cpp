/*
 * Finds the files and folders a run needs: the executable's own path, the game folder, the root
 * .pfs archive and a writable save folder. A game file is matched by its exact name first, then
 * ignoring ASCII case, and it only counts when it actually opens for reading. Paths handed to
 * callers go through CleanPath, so they are absolute and can be compared as text. ExecutablePath
 * may resolve argv[0] against the working directory, so it has to be called before the working
 * directory changes.
 */
#include "app/Directories.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

namespace sorbeth {

namespace fs = std::filesystem;

namespace {

// Absolute, lexically normal, and without a trailing separator (except for the root itself).
std::string CleanPath(const fs::path& path) {
  // When the absolute path cannot be formed, the path is only normalised. The trailing slash is
  // removed so "/games/demo/" and "/games/demo" compare equal; "/" stays as it is.
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  std::string text = absolute.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only A-Z are folded; the bytes of multibyte names must match exactly.
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// `directory/name`, or the entry whose name differs from it only in ASCII case when the exact name
// does not exist.
fs::path FindEntry(const fs::path& directory, const std::string& name) {
  fs::path exact = directory / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  // When several entries differ only in case, the first one the listing yields wins. A listing
  // error ends the search, and the exact path is returned.
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    if (EqualIgnoringAsciiCase(it->path().filename().string(), name)) return it->path();
  }
  return exact;
}

// Opening a directory for reading fails on the systems the games come from, so a directory never
// counts as an openable file.
bool OpensForReading(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return false;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

std::optional<fs::path> FindRootArchive(const fs::path& game_directory,
                                        const fs::path& executable_path) {
  // The archive named after the executable is tried first: "sorbeth.bin" gives "sorbeth.pfs",
  // since only the last extension is cut. "root.pfs" comes next.
  const std::string name = executable_path.filename().string();
  const size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  for (const std::string& candidate : {base + ".pfs", std::string("root.pfs")}) {
    fs::path path = FindEntry(game_directory, candidate);
    if (OpensForReading(path)) return path;
  }
  return std::nullopt;
}

// Creates and removes a probe file: the only test that tells whether this process can write
// there (permission bits say nothing for the superuser or on a read-only mount).
bool IsWritableDirectory(const fs::path& directory) {
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) return false;
  std::random_device random;
  // Opening with 'x' fails when the file already exists, so an existing file is never truncated or
  // removed. A name collision retries with another random name, up to 8 times; any other failure
  // means the folder is not writable.
  for (int attempt = 0; attempt < 8; ++attempt) {
    fs::path probe = directory / (".sorbeth-write-test-" + std::to_string(random()));
    FILE* file = std::fopen(probe.c_str(), "wbx");
    if (!file) {
      if (fs::exists(probe, ec)) continue;
      return false;
    }
    std::fclose(file);
    fs::remove(probe, ec);
    return true;
  }
  return false;
}

std::optional<fs::path> DataHome(const SaveDirectoryEnvironment& environment) {
  // A relative XDG_DATA_HOME is ignored, and HOME/.local/share is used instead.
  if (!environment.xdg_data_home.empty() && fs::path(environment.xdg_data_home).is_absolute())
    return fs::path(environment.xdg_data_home);
  if (!environment.home.empty()) return fs::path(environment.home) / ".local" / "share";
  return std::nullopt;
}

}  // namespace

std::string ExecutablePath(const char* argv0) {
  std::error_code ec;
  // /proc/self/exe gives the running binary's path even when the program was started through a
  // symlink or PATH; argv[0] is only the fallback.
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !path.empty()) return path.string();
  if (!argv0 || !*argv0) return std::string();
  return CleanPath(argv0);
}

bool HoldsGame(const std::string& directory, const std::string& executable_path) {
  std::error_code ec;
  if (directory.empty() || !fs::is_directory(directory, ec)) return false;
  // Either file, or a root archive, marks a folder as holding a game; an empty or missing folder
  // never does.
  for (const char* name : {"system.ini", "main.iet"}) {
    if (OpensForReading(FindEntry(directory, name))) return true;
  }
  return FindRootArchive(directory, executable_path).has_value();
}

std::string ChooseGameDirectory(const CApplicationArguments& args,
                                const std::string& executable_path,
                                const std::string& demo_directory) {
  const std::string given = args.Value("0");
  // The first positional argument wins even when it holds no game. Otherwise the executable's
  // folder is used when it holds a game, and the demo folder after that.
  if (!given.empty()) return CleanPath(given);
  const std::string executable_directory = fs::path(executable_path).parent_path().string();
  if (HoldsGame(executable_directory, executable_path)) return CleanPath(executable_directory);
  return CleanPath(demo_directory);
}

std::string ChooseRootArchive(const std::string& game_directory,
                              const std::string& executable_path) {
  std::optional<fs::path> archive = FindRootArchive(game_directory, executable_path);
  // With no archive found, the executable's own path is returned as the root archive path.
  return archive ? archive->string() : executable_path;
}

SaveDirectoryEnvironment SaveDirectoryEnvironment::FromProcess() {
  SaveDirectoryEnvironment environment;
  if (const char* value = std::getenv("XDG_DATA_HOME")) environment.xdg_data_home = value;
  if (const char* value = std::getenv("HOME")) environment.home = value;
  return environment;
}

SaveDirectoryChoice ChooseSaveDirectory(const std::string& game_directory,
                                        const std::string& save_path,
                                        const SaveDirectoryEnvironment& environment) {
  SaveDirectoryChoice choice;
  if (save_path.empty()) {
    choice.path = CleanPath(game_directory);
  } else {
    std::string relative = save_path;
    // Backslashes in the setting become '/' separators.
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    // Joined as text, so a leading separator in the setting stays inside the game directory.
    choice.path = CleanPath(game_directory + "/" + relative);
    std::error_code ec;
    fs::create_directory(choice.path, ec);  // one level; an existing directory is fine
  }
  // The configured folder is used when a probe file can be written there. Otherwise the saves go
  // to a per-game folder under the data home, named after the last component of the game folder.
  if (IsWritableDirectory(choice.path)) {
    choice.writable = true;
    return choice;
  }

  std::optional<fs::path> data_home = DataHome(environment);
  // With neither XDG_DATA_HOME nor HOME set, the unwritable folder is returned with `writable`
  // false and `fallback` false.
  if (!data_home) return choice;
  std::string game_name = fs::path(CleanPath(game_directory)).filename().string();
  // The game folder "/" has an empty file name, so its saves go to "sorbeth/game".
  if (game_name.empty()) game_name = "game";
  choice.path = CleanPath(*data_home / "sorbeth" / game_name);
  choice.fallback = true;
  std::error_code ec;
  fs::create_directories(choice.path, ec);
  // Errors from create_directories are ignored; the probe alone decides whether the folder is
  // writable.
  choice.writable = IsWritableDirectory(choice.path);
  return choice;
}

}  // namespace sorbeth
