// A native module for the callnative tests: Echo answers "echo:" and its parameter in a string it
// allocates and frees again in Delete; Null answers nothing.
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {

__attribute__((visibility("default"))) const char* Echo(const char* param) {
  const std::string answer = std::string("echo:") + param;
  return strdup(answer.c_str());
}

__attribute__((visibility("default"))) const char* Null(const char*) {
  return nullptr;
}

__attribute__((visibility("default"))) void Delete(const char* answer) {
  std::free(const_cast<char*>(answer));
}
}
