#include "app/DumpVariables.h"

#include <cstdio>
#include <map>

#include "file/AtomicFile.h"
#include "script/Variables.h"

namespace sorbeth {

namespace {

void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace

std::string VariablesToJson(CVariables& variables, TextEncoding encoding) {
  std::map<std::string, std::string> sorted;
  for (const auto& [name, value] : variables.Entries()) {
    sorted[GameTextToUtf8(name, encoding)] = GameTextToUtf8(value.GetString(), encoding);
  }
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : sorted) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    AppendJsonString(out, name);
    out += ": ";
    AppendJsonString(out, value);
  }
  out += first ? "}\n" : "\n}\n";
  return out;
}

bool DumpVariables(CVariables& variables, TextEncoding encoding, const std::string& path) {
  const std::string json = VariablesToJson(variables, encoding);
  return WriteFileAtomically(path, json);
}

}  // namespace sorbeth
