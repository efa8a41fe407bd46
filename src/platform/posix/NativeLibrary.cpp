#include "platform/NativeLibrary.h"

#include <dlfcn.h>

namespace sorbeth {

bool CNativeLibrary::Load(const std::string& diskPath) {
  Unload();
  lastError_.clear();
  // A name without a "/" would make dlopen search the system's library folders.
  if (diskPath.find('/') == std::string::npos) {
    lastError_ = "not a path: " + diskPath;
    return true;
  }
  // RTLD_LOCAL: the game's symbols never satisfy another library's references.
  handle_ = dlopen(diskPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* error = dlerror();
    lastError_ = error ? error : "dlopen failed";
    return true;
  }
  return false;
}

void* CNativeLibrary::Find(const std::string& name) const {
  if (!handle_) return nullptr;
  return dlsym(handle_, name.c_str());
}

void CNativeLibrary::Unload() {
  if (!handle_) return;
  dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace sorbeth
