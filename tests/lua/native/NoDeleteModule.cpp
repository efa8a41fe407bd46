// A native module without Delete: its answer cannot be given back, so the engine must not use it.
#include <cstdio>

extern "C" {

__attribute__((visibility("default"))) const char* Echo(const char* param) {
  static char answer[256];
  std::snprintf(answer, sizeof(answer), "echo:%s", param);
  return answer;
}
}
