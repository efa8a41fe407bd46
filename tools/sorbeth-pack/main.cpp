// sorbeth-pack: packs a game directory into a `.pfs` archive, lists an archive, and takes
// files out of one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveContents.h"
#include "base/Numbers.h"
#include "file/PackWriter.h"

namespace {

namespace fs = std::filesystem;
using sorbeth::CPackWriter;

// Exit statuses as the help text gives them; success is 0.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Inputs above either figure get a progress line.
constexpr uint64_t kProgressBytes = 64ull << 20;
constexpr size_t kProgressFiles = 2000;

const char kHelp[] =
    "Usage: sorbeth-pack [options] INPUT_DIR OUTPUT\n"
    "       sorbeth-pack --list ARCHIVE\n"
    "       sorbeth-pack --extract ARCHIVE [NAME...] -o DIR\n"
    "\n"
    "Packs every file under INPUT_DIR into the archive OUTPUT. Names inside the archive are\n"
    "relative to INPUT_DIR, with \\ between directories.\n"
    "\n"
    "--list shows every entry of ARCHIVE and of its numbered parts (ARCHIVE.000 ...): name,\n"
    "size in bytes, and the file that holds it. --extract writes the entries named (all when\n"
    "none is named) under DIR, refusing any name that would leave DIR. Any version and the\n"
    "forms behind an executable header are read.\n"
    "\n"
    "Options:\n"
    "  --version N   archive version 0, 1, 2 or 3 (\"pf0\" to \"pf3\"; default 2)\n"
    "  --mz          put the archive behind an executable header; its offset at position 28\n"
    "  --mz-tail     put the archive behind an executable header; its offset in the last 4 bytes\n"
    "  --stub FILE   with --mz or --mz-tail: the executable to put in front (default: a minimal\n"
    "                64-byte header)\n"
    "  --part N      write the numbered part OUTPUT.NNN (N from 0 to 999), which adds to and\n"
    "                overrides the entries of OUTPUT\n"
    "  --names-cp932 store the names in CP932 (for games whose scenarios are Shift_JIS)\n"
    "  --quiet       no progress line\n"
    "  --help        show this text\n"
    "\n"
    "The archive is written to a temporary file beside OUTPUT and renamed when complete.\n"
    "Exit status: 0 done, 1 the archive could not be written or read, 2 bad arguments.\n";

// Filled by ParseArguments; part -1 means the main archive is written rather than a numbered part.
struct COptions {
  int version = 2;
  CPackWriter::Wrapper wrapper = CPackWriter::Wrapper::kNone;
  std::string stub;
  int part = -1;
  bool namesInCp932 = false;
  bool quiet = false;
  std::string input;
  std::string output;
};

// Prints and returns the status so callers can return its result in one step.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "sorbeth-pack: %s\nTry 'sorbeth-pack --help'.\n", message.c_str());
  return kExitUsage;
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "sorbeth-pack: %s\n", message.c_str());
  return kExitFailure;
}

// Returns true on success, unlike the true-on-failure helpers elsewhere. Only 1 to 4 decimal
// digits are accepted, so Atoi cannot overflow and signs are rejected; "007" reads as 7.
bool ParseNumber(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = sorbeth::Atoi(text);
  return value >= low && value <= high;
}

// Returns -1 when the arguments were read, otherwise the exit status.
int ParseArguments(int argc, char** argv, COptions& options) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value, advancing i past it; false when none is left.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    // Help ends parsing with status 0, which main returns instead of going on as it does for -1.
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg == "--version") {
      if (!value(text) || !ParseNumber(text, 0, 3, options.version)) {
        return UsageError("--version needs 0, 1, 2 or 3");
      }
    } else if (arg == "--mz" || arg == "--mz-tail") {
      // A second wrapper option of either kind is refused, including --mz given twice.
      if (options.wrapper != CPackWriter::Wrapper::kNone) {
        return UsageError("give only one of --mz and --mz-tail");
      }
      options.wrapper =
          arg == "--mz" ? CPackWriter::Wrapper::kMzHeader : CPackWriter::Wrapper::kMzTail;
    } else if (arg == "--stub") {
      if (!value(options.stub) || options.stub.empty()) return UsageError("--stub needs a file");
    } else if (arg == "--part") {
      if (!value(text) || !ParseNumber(text, 0, 999, options.part)) {
        return UsageError("--part needs a number from 0 to 999");
      }
    } else if (arg == "--names-cp932") {
      options.namesInCp932 = true;
    } else if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "--") {
      // Everything after "--" is positional, even text that starts with '-'.
      for (++i; i < argc; ++i) positional.push_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return UsageError("give an input directory and an output file");
  // Checked after the loop, so --stub and the wrapper option may come in either order.
  if (!options.stub.empty() && options.wrapper == CPackWriter::Wrapper::kNone) {
    return UsageError("--stub goes with --mz or --mz-tail");
  }
  options.input = positional[0];
  options.output = positional[1];
  // Example: --part 7 with OUTPUT game.pfs writes game.pfs.007; the suffix is added here so
  // CheckPaths and WriteFile both see the part's own path.
  if (options.part >= 0) {
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), ".%03d", options.part);
    options.output += suffix;
  }
  return -1;
}

// Compares path elements from the start: with directory /data/game, /data/game/out.pfs is inside,
// while /data/gamex.pfs is not because "gamex.pfs" differs from "game".
bool IsInside(const fs::path& path, const fs::path& directory) {
  auto p = path.begin();
  for (auto d = directory.begin(); d != directory.end(); ++d, ++p) {
    if (d->empty()) continue;  // the trailing empty element of "dir/"
    if (p == path.end() || *p != *d) return false;
  }
  return true;
}

// The archive must not land among the files it packs, nor replace the executable it copies.
int CheckPaths(const COptions& options) {
  std::error_code ec;
  if (!fs::is_directory(options.input, ec)) return UsageError("not a directory: " + options.input);
  // Both paths are resolved before comparing, so a symlink or ".." cannot hide an output under the
  // input; weakly_canonical accepts an output that does not exist yet.
  const fs::path input = fs::canonical(options.input, ec);
  if (ec) return Failure("cannot read " + options.input + ": " + ec.message());
  const fs::path output = fs::weakly_canonical(fs::absolute(options.output), ec);
  if (ec) return Failure("cannot use " + options.output + ": " + ec.message());
  if (IsInside(output, input)) {
    return UsageError("the output " + options.output + " lies inside the input directory " +
                      options.input + "; it would pack itself");
  }
  if (fs::is_directory(output, ec))
    return UsageError("the output is a directory: " + options.output);
  // exists is checked first because equivalent fails when either path is missing; an output that
  // does not yet exist cannot be the stub.
  if (!options.stub.empty() && fs::exists(output, ec) && fs::equivalent(output, options.stub, ec)) {
    return UsageError("the output is the same file as the stub " + options.stub);
  }
  return -1;
}

std::string ReadWholeFile(const std::string& path, bool& failed) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // End of file is the normal end of reading; any other stream error, or a file that never opened,
  // sets failed.
  failed = !in.good() && !in.eof();
  failed = failed || !in.is_open();
  return bytes.str();
}

}  // namespace

// --list ARCHIVE
int ListArchive(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return UsageError("--list takes one archive");
  std::vector<sorbeth::pack::CContentEntry> entries;
  std::string error;
  if (sorbeth::pack::ReadArchiveContents(arguments[0], entries, error)) return Failure(error);
  for (const auto& entry : entries) {
    // One tab-separated line per entry: display name, size in bytes, holder path.
    std::printf("%s\t%lld\t%s\n", sorbeth::pack::DisplayName(entry.name).c_str(),
                static_cast<long long>(entry.size), entry.holder.c_str());
  }
  return 0;
}

// --extract ARCHIVE [NAME...] -o DIR
int ExtractArchive(const std::vector<std::string>& arguments) {
  std::vector<std::string> names;
  std::string directory;
  // -o may appear anywhere among the arguments; the last one given wins.
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "-o" || arguments[i] == "--output") {
      if (i + 1 >= arguments.size()) return UsageError("-o needs a directory");
      directory = arguments[++i];
    } else {
      names.push_back(arguments[i]);
    }
  }
  if (names.empty()) return UsageError("--extract needs an archive");
  if (directory.empty()) return UsageError("--extract needs -o DIR");
  // The first remaining argument is the archive and the rest are entry names.
  const std::string archive = names.front();
  names.erase(names.begin());

  std::vector<sorbeth::pack::CContentEntry> entries;
  std::string error;
  if (sorbeth::pack::ReadArchiveContents(archive, entries, error)) return Failure(error);
  // Names are matched as given or as shown by --list, with either separator.
  auto matches = [](const std::string& wanted, const std::string& name) {
    // Example: wanted "bg/a.png" matches a stored "bg\a.png" once both separators become
    // backslashes; the raw comparison also matches a name given exactly as its stored bytes.
    std::string a = wanted, b = sorbeth::pack::DisplayName(name);
    std::replace(a.begin(), a.end(), '/', '\\');
    std::replace(b.begin(), b.end(), '/', '\\');
    return a == b || wanted == name;
  };
  int status = 0;
  // Unknown names are reported but do not stop the others from being extracted; they only make the
  // status 1.
  for (const std::string& wanted : names) {
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const auto& entry) { return matches(wanted, entry.name); })) {
      std::fprintf(stderr, "sorbeth-pack: no entry %s in %s\n", wanted.c_str(), archive.c_str());
      status = kExitFailure;
    }
  }
  // With no names every entry is extracted; a refused or failed entry is reported and the rest
  // still go ahead.
  for (const auto& entry : entries) {
    if (!names.empty() && std::none_of(names.begin(), names.end(), [&](const std::string& wanted) {
          return matches(wanted, entry.name);
        })) {
      continue;
    }
    const fs::path target = sorbeth::pack::ExtractionPath(directory, entry.name);
    if (target.empty()) {
      std::fprintf(stderr, "sorbeth-pack: refused %s: the name leaves %s\n",
                   sorbeth::pack::DisplayName(entry.name).c_str(), directory.c_str());
      status = kExitFailure;
      continue;
    }
    if (sorbeth::pack::ExtractEntry(entry, target, error)) {
      std::fprintf(stderr, "sorbeth-pack: %s\n", error.c_str());
      status = kExitFailure;
    }
  }
  return status;
}

int main(int argc, char** argv) {
  // --list and --extract are recognised only as the first argument; they take every remaining
  // argument, and the packing options are not parsed.
  if (argc >= 2 && (std::string(argv[1]) == "--list" || std::string(argv[1]) == "--extract")) {
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    return std::string(argv[1]) == "--list" ? ListArchive(arguments) : ExtractArchive(arguments);
  }
  COptions options;
  // Paths are checked after parsing, when the part suffix has already been added to the output.
  if (int status = ParseArguments(argc, argv, options); status >= 0) return status;
  if (int status = CheckPaths(options); status >= 0) return status;

  CPackWriter writer;
  writer.SetVersion(options.version);
  std::string stub;
  if (!options.stub.empty()) {
    bool failed = false;
    stub = ReadWholeFile(options.stub, failed);
    if (failed) return Failure("cannot read the stub " + options.stub);
  }
  writer.SetWrapper(options.wrapper, std::move(stub));

  std::string error;
  // Names are stored in CP932 only when --names-cp932 was given.
  if (writer.AddDirectory(options.input, options.namesInCp932, error)) return Failure(error);

  bool showProgress = false;
  CPackWriter::ProgressFunction progress;
  if (!options.quiet) {
    // Whether to show progress is decided from the totals on the first call and then kept, so a
    // small input prints nothing at all.
    progress = [&](const CPackWriter::CProgress& p) {
      if (!showProgress) {
        showProgress = p.bytesTotal >= kProgressBytes || p.filesTotal >= kProgressFiles;
        if (!showProgress) return;
      }
      // lastPercent persists across calls, so a line is printed only when the percentage changes
      // or the last file is done. Example: 50 of 200 MiB gives 25; an empty total counts as 100.
      static int lastPercent = -1;
      const int percent = p.bytesTotal ? static_cast<int>(p.bytesDone * 100 / p.bytesTotal) : 100;
      if (percent == lastPercent && p.filesDone != p.filesTotal) return;
      lastPercent = percent;
      // The leading carriage return rewrites the same terminal line each time; the newline written
      // after WriteFile ends it.
      std::fprintf(stderr, "\rsorbeth-pack: %3d%% (%zu of %zu files)", percent, p.filesDone,
                   p.filesTotal);
    };
  }
  const bool failed = writer.WriteFile(options.output, error, progress);
  if (showProgress) std::fputc('\n', stderr);
  if (failed) return Failure(error);
  return 0;
}
