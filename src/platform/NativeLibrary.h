// A native extension library of a game, loaded for the time of one call. Declared here for the
// layers above; implemented on dlopen/dlsym in posix/NativeLibrary.cpp.
#pragma once

#include <string>

namespace sorbeth {

class CNativeLibrary {
 public:
  CNativeLibrary() = default;
  ~CNativeLibrary() { Unload(); }
  CNativeLibrary(const CNativeLibrary&) = delete;
  CNativeLibrary& operator=(const CNativeLibrary&) = delete;

  // Loads the library file at `diskPath`, which must be a path to the file itself (the system's
  // library search is never used). True on failure; GetLastError then says why.
  bool Load(const std::string& diskPath);
  // The address of the exported symbol `name`, or null (also when nothing is loaded).
  void* Find(const std::string& name) const;
  // Unloads the library; nothing happens when none is loaded.
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& GetLastError() const { return lastError_; }

 private:
  void* handle_ = nullptr;
  std::string lastError_;
};

}  // namespace sorbeth
