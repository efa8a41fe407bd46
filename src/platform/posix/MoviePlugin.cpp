// Finds and loads the movie decoder plug-in once per process (see platform/MovieDecoder.h).
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/MovieDecoder.h"
#include "platform/NativeLibrary.h"

namespace sorbeth {

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> PluginCandidates() {
  if (const char* path = std::getenv("SORBETH_MOVIE_PLUGIN"); path && *path) return {path};
  std::error_code ec;
  const fs::path exeDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec || exeDir.empty()) return {};
  return {exeDir / kMoviePluginFileName, exeDir.parent_path() / "lib" / "sorbeth" / kMoviePluginFileName,
          exeDir.parent_path() / kMoviePluginFileName};
}

// Filled once by LoadPlugin; a null entry always comes with the reason in error.
struct CLoadedPlugin {
  CNativeLibrary library;
  MoviePluginEntry entry = nullptr;
  std::string error;  // why there is no entry
};

// Only the first candidate that is a regular file is loaded. If loading it fails, the search stops
// there and later candidates are not tried. Paths that are missing only go into the "looked for"
// list of the message.
void LoadPlugin(CLoadedPlugin& plugin) {
  std::string looked;
  for (const fs::path& candidate : PluginCandidates()) {
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) {
      looked += (looked.empty() ? "" : ", ") + candidate.string();
      continue;
    }
    // Load returns true on failure, with the loader's message in GetLastError.
    if (plugin.library.Load(candidate.string())) {
      plugin.error = "the movie plug-in " + candidate.string() +
                     " cannot be loaded: " + plugin.library.GetLastError();
      return;
    }
    plugin.entry = reinterpret_cast<MoviePluginEntry>(plugin.library.Find(kMoviePluginEntryName));
    if (!plugin.entry) plugin.error = candidate.string() + " is not a movie plug-in";
    return;
  }
  plugin.error = std::string("the movie plug-in ") + kMoviePluginFileName +
                 " is not installed (looked for " + (looked.empty() ? "nothing" : looked) + ")";
}

}  // namespace

std::unique_ptr<IMovieDecoder> CreateMovieDecoder(std::string& error) {
  // Loaded once and never unloaded: decoders it made may live until the process ends.
  static CLoadedPlugin plugin;
  // A function-local static is initialised exactly once, even with concurrent callers. The comma
  // expression runs LoadPlugin and yields true.
  static const bool loaded = (LoadPlugin(plugin), true);
  (void)loaded;
  if (!plugin.entry) {
    error = plugin.error;
    return nullptr;
  }
  // The entry receives the engine's version and returns null when it cannot serve it.
  std::unique_ptr<IMovieDecoder> decoder(plugin.entry(kMoviePluginVersion));
  if (!decoder) error = "the movie plug-in is of another version of the engine";
  return decoder;
}

}  // namespace sorbeth
