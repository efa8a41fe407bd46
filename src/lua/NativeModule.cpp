/*
 * Finds a native library for a module name without letting the name, or links on the way to the
 * file, reach outside the game folder, then makes one call into it. The file is checked by its
 * canonical path against the canonical folder, and the answer is copied before the library frees
 * it.
 */
#include "lua/NativeModule.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "file/DiskFiles.h"
#include "platform/NativeLibrary.h"

namespace sorbeth {

namespace {

using NativeFunction = const char* (*)(const char*);
using NativeDelete = void (*)(const char*);

// The disk path of the file `name` inside `folder` (with the file layer's name adaptations).
bool FindInFolder(const std::string& folder, const std::string& name, std::string& diskPath) {
  // Returns true when the file could not be opened, so the result reads as "missing".
  FileStream stream = OpenDiskFileForReading(JoinDiskPath(folder, name), &diskPath);
  return !stream;
}

// Compares path components from the front: "/g/game/lib.so" lies inside "/g/game", but
// "/g/gamex/lib.so" does not, since "gamex" differs from "game".
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  auto f = file.begin();
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // the trailing "" of a folder written with a final "/"
    if (f == file.end() || *f != *d) return false;
  }
  return true;
}

}  // namespace

NativeModuleLookup ResolveNativeModule(const std::string& gameFolder, const std::string& module,
                                       std::string& diskPath) {
  if (module.empty()) return NativeModuleLookup::kNotFound;
  if (LeavesFolder(module)) return NativeModuleLookup::kRefused;
  std::string found;
  bool missing = FindInFolder(gameFolder, module, found);
  // The last four characters, lowercased, so "Plug.DLL" also falls back to "Plug.so"; a name
  // shorter than four characters has no fallback.
  std::string extension = module.size() >= 4 ? module.substr(module.size() - 4) : std::string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (missing && extension == ".dll") {
    missing = FindInFolder(gameFolder, module.substr(0, module.size() - 4) + ".so", found);
  }
  if (missing) return NativeModuleLookup::kNotFound;
  std::error_code error;
  // A path that cannot be made canonical counts as not found, not refused.
  const std::filesystem::path folder = std::filesystem::canonical(gameFolder, error);
  if (error) return NativeModuleLookup::kNotFound;
  const std::filesystem::path file = std::filesystem::canonical(found, error);
  if (error) return NativeModuleLookup::kNotFound;
  if (!IsInside(file, folder)) return NativeModuleLookup::kRefused;
  diskPath = file.string();
  return NativeModuleLookup::kFound;
}

std::string CallNativeModule(const std::string& diskPath, const std::string& method,
                             const std::string& param) {
  CNativeLibrary library;
  if (library.Load(diskPath)) return std::string();
  auto function = reinterpret_cast<NativeFunction>(library.Find(method));
  if (!function) return std::string();
  const char* result = function(param.c_str());
  if (!result) return std::string();
  // Copied before `Delete` frees the returned string.
  std::string answer(result);
  auto release = reinterpret_cast<NativeDelete>(library.Find("Delete"));
  // Without `Delete` the answer is dropped, even though the function has already run.
  if (!release) return std::string();
  release(result);
  return answer;
}

}  // namespace sorbeth
