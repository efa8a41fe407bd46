// Helpers of the fuzz targets: the input cut into the pieces a target needs, and a check that
// stops the run (a crash the fuzzer keeps) when a reader breaks one of its promises.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace sorbeth::fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// `input` cut at each `marker` into at most `maxPieces` pieces (the last keeps any later markers).
inline std::vector<std::string_view> SplitInput(std::string_view input, std::string_view marker,
                                                size_t maxPieces) {
  std::vector<std::string_view> pieces;
  while (pieces.size() + 1 < maxPieces) {
    const size_t at = input.find(marker);
    if (at == std::string_view::npos) break;
    pieces.push_back(input.substr(0, at));
    input.remove_prefix(at + marker.size());
  }
  pieces.push_back(input);
  return pieces;
}

// A broken promise is a finding like a crash: it aborts with the reason.
inline void Require(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "fuzz target: broken promise: %s\n", promise);
  std::abort();
}

}  // namespace sorbeth::fuzz
