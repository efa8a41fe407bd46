// Archive loading and game-file lookups on a 100,000-entry "pf2" root archive.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "file/ArchiveTable.h"
#include "file/PackFile.h"
#include "file/PackWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace sorbeth;

// Root archive size; every name in rootNames is one entry of root.pfs, so a hit benchmark cycles
// through 100,000 distinct names.
constexpr int kRootEntries = 100000;
constexpr int kPrefixEntries = 10000;

// The format gets two integers, i % 100 and then i, so it needs two integer conversions:
// "image\\%02d\\cg%06d.png" with i = 12345 gives image\45\cg012345.png. A name longer than 63
// characters is cut short by the buffer.
std::string EntryName(const char* format, int i) {
  char name[64];
  std::snprintf(name, sizeof(name), format, i % 100, i);
  return name;
}

// A game directory with root.pfs (100,000 entries) and data.pfs (10,000 entries), made once and
// entered for the whole run.
struct CGame {
  fs::path directory;
  std::vector<std::string> rootNames, prefixNames, missingNames;

  // A random suffix keeps the folder apart from other runs. It becomes the working directory, so
  // the relative paths "root.pfs" and "data.pfs" used by every benchmark resolve inside it.
  CGame() {
    std::random_device random;
    directory = fs::temp_directory_path() / ("sorbeth-bench-" + std::to_string(random()));
    fs::create_directories(directory);
    fs::current_path(directory);
    Write("root.pfs", "image\\%02d\\cg%06d.png", kRootEntries, rootNames);
    Write("data.pfs", "%02d\\voice%06d.ogg", kPrefixEntries, prefixNames);
    // Only the recorded names get the data/ prefix; the archive's own entries were written without
    // it.
    for (std::string& name : prefixNames) name = "data/" + name;
    for (int i = 0; i < kPrefixEntries; ++i) {
      // Names under nothing/ belong to no archive written here, so every one of them must fail to
      // open.
      missingNames.push_back(EntryName("nothing/%02d/x%06d.png", i));
    }
  }
  // The error_code overloads keep cleanup at program exit from throwing. The working directory is
  // moved out first so the folder can be removed.
  ~CGame() {
    std::error_code ec;
    fs::current_path(directory.parent_path(), ec);
    fs::remove_all(directory, ec);
  }

  static void Write(const char* path, const char* format, int count,
                    std::vector<std::string>& names) {
    CPackWriter writer;
    writer.SetVersion(2);
    for (int i = 0; i < count; ++i) {
      names.push_back(EntryName(format, i));
      // Each entry holds 16 bytes, all equal to the low byte of i.
      writer.AddData(names.back(), std::string(16, static_cast<char>(i)));
    }
    std::string error;
    // A true result from WriteFile is treated as failure and only reported; the benchmarks then
    // run on whatever was written.
    if (writer.WriteFile(path, error))
      std::fprintf(stderr, "cannot write %s: %s\n", path, error.c_str());
  }
};

// A function-local static builds the game directory once, on the first call, and shares it with
// every benchmark until the program exits.
CGame& Game() {
  static CGame game;
  return game;
}

void BM_LoadRootArchive(benchmark::State& state) {
  Game();
  CSorbethPackFile file;
  for (auto _ : state) {
    // The caches are cleared each pass, so every iteration rereads and reparses the whole archive.
    ClearArchiveCaches();
    benchmark::DoNotOptimize(file.LoadArchive("root.pfs"));
  }
  state.SetLabel("100,000 entries, 1000 part probes");
}
BENCHMARK(BM_LoadRootArchive)->Unit(benchmark::kMillisecond);

void BM_ListEntries(benchmark::State& state) {
  Game();
  CSorbethPackFile file;
  std::vector<std::string> names;
  // The archive is loaded once outside the timing, so the loop measures only the listing into the
  // reused vector.
  file.LoadArchive("root.pfs");
  for (auto _ : state) benchmark::DoNotOptimize(file.ListEntries("root.pfs", names));
}
BENCHMARK(BM_ListEntries)->Unit(benchmark::kMillisecond);

// Each lookup probes the disk first (one failed open and a cached-listing check), then the table.
void Lookups(benchmark::State& state, const std::vector<std::string>& names, bool expectFound) {
  // A warm-up pass opens every name once so that archive loading and cache filling stay out of the
  // timed loop. The timed loop then cycles through the names in order. Open reports failure as
  // true, so a lookup is counted as wrong when that flag equals expectFound.
  ClearArchiveCaches();
  CSorbethPackFile file;
  for (const std::string& name : names) file.Open(name);  // load the archives, fill the sets
  size_t i = 0, wrong = 0;
  for (auto _ : state) {
    const bool failed = file.Open(names[i]);
    if (failed == expectFound) ++wrong;
    if (++i == names.size()) i = 0;
  }
  if (wrong) state.SkipWithError("a lookup gave the wrong answer");
}

void BM_OpenRootArchiveHit(benchmark::State& state) {
  Lookups(state, Game().rootNames, true);
}
BENCHMARK(BM_OpenRootArchiveHit);

void BM_OpenPrefixArchiveHit(benchmark::State& state) {
  Lookups(state, Game().prefixNames, true);
}
BENCHMARK(BM_OpenPrefixArchiveHit);

void BM_OpenMissingName(benchmark::State& state) {
  Lookups(state, Game().missingNames, false);
}
BENCHMARK(BM_OpenMissingName);

}  // namespace
