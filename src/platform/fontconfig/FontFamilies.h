// The font families installed on this machine, as fontconfig knows them.
#pragma once

#include <string>
#include <vector>

namespace sorbeth {

struct CFontFamily {
  std::string name;  // UTF-8
  bool fixedPitch = false;
};

// The families of the scalable outline fonts (TrueType or CFF outlines) that cover Japanese, each
// family once under its first name, in the order fontconfig lists them. A family counts as fixed
// pitch when its fonts are monospaced or dual-width (the Japanese fixed-pitch fonts report their
// half-width and full-width cells as "dual").
std::vector<CFontFamily> ListJapaneseFontFamilies();

}  // namespace sorbeth
