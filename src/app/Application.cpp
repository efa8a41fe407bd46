#include "app/Application.h"

#include <cstdio>

namespace sorbeth {

int RunApplication(int, char**) {
  std::puts("sorbeth: the engine is not built yet");
  return 0;
}

}  // namespace sorbeth
