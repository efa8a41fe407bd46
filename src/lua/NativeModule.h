// `callnative`: one call of a function exported by a native library of the game.
//
// The contract of such a function: it takes one zero-terminated string and returns a
// zero-terminated string or null; the library frees a returned string in its export `Delete`.
// The library is loaded for the call and unloaded after it.
#pragma once

#include <string>

namespace sorbeth {

enum class NativeModuleLookup {
  kFound,
  kNotFound,
  kRefused,  // the name, or the file it names, leaves the game folder
};

// Finds the library file `module` inside `gameFolder` (game separators allowed; the name as
// written, then, for a Windows library name "x.dll", "x.so"). A module name that could leave the
// folder is refused without looking: absolute, with a drive letter or with a ".."
// component; so is a file that resolves through links to a place outside the folder. When found,
// `diskPath` is the file's absolute path without links.
NativeModuleLookup ResolveNativeModule(const std::string& gameFolder, const std::string& module,
                                       std::string& diskPath);

// Loads the library at `diskPath`, calls its export `method` with `param` and returns the copy of
// the answer. The answer is empty when the library does not load, the export is missing, the
// function returns null, or the library has no `Delete` to give the string back to (a string
// that cannot be freed is not trusted).
std::string CallNativeModule(const std::string& diskPath, const std::string& method,
                             const std::string& param);

}  // namespace sorbeth
