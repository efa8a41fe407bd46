// The -dumpvars file: every global variable as one JSON object of name to string value.
#pragma once

#include <string>

#include "base/TextCodec.h"

namespace sorbeth {

class CVariables;

// The JSON text: names sorted by their bytes, names and values converted to UTF-8 from the game's
// encoding, every value as a string.
std::string VariablesToJson(CVariables& variables, TextEncoding encoding);

// Writes the JSON text to `path`; true on failure.
bool DumpVariables(CVariables& variables, TextEncoding encoding, const std::string& path);

}  // namespace sorbeth
