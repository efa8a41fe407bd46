#include "app/DumpVariables.h"

#include <cstdio>
#include <map>
#include <string_view>

#include "file/AtomicFile.h"
#include "script/Variables.h"

namespace sorbeth {

namespace {

// Appends UTF-8 text with the JSON escapes it needs: quote, backslash and control characters.
void AppendJsonText(std::string& out, std::string_view text) {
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
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
}

// A JSON string of game text, in UTF-8. A byte that is not text in the game's encoding becomes
// the escape of the lone surrogate U+DC00 + byte (U+DC80 to U+DCFF), which no valid text
// contains: the file stays valid UTF-8 and the bytes can be had back (Python's "surrogateescape").
std::string JsonString(std::string_view text, TextEncoding encoding) {
  std::string out = "\"";
  GameTextToUtf8(
      text, encoding, [&](std::string_view utf8) { AppendJsonText(out, utf8); },
      [&](unsigned char byte) {
        char escaped[8];
        std::snprintf(escaped, sizeof(escaped), "\\u%04x", 0xDC00 + byte);
        out += escaped;
      });
  out += '"';
  return out;
}

}  // namespace

std::string VariablesToJson(CVariables& variables, TextEncoding encoding) {
  // Sorted by the names' bytes, so that the file is the same for the same variables.
  std::map<std::string, std::string> sorted;
  for (const auto& [name, value] : variables.Entries()) {
    sorted[name] = JsonString(value.GetString(), encoding);
  }
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : sorted) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    out += JsonString(name, encoding);
    out += ": ";
    out += value;
  }
  out += first ? "}\n" : "\n}\n";
  return out;
}

bool DumpVariables(CVariables& variables, TextEncoding encoding, const std::string& path) {
  const std::string json = VariablesToJson(variables, encoding);
  return WriteFileAtomically(path, json);
}

}  // namespace sorbeth
