// The `var` functions on strings, arrays and numbers. Lengths and positions count bytes.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "base/TextEncoding.h"
#include "engine/Sorbeth.h"
#include "script/ScriptParser.h"
#include "script/SorbethVariables.h"
#include "tags/script/VarFunctions.h"

namespace sorbeth {

namespace {

void VarExist(const CVarCall& call) {
  CSorbethVariables& variables = call.Engine().Variables();
  const std::string& target = call.Get("target");
  bool exists = false;
  if (call.Flag("local")) {
    CSorbethVariables* scope = variables.TopScope();
    exists = scope && scope->Find(target);
  } else {
    exists = variables.Find(target) != nullptr;
  }
  call.SetInt(exists ? 1 : 0);
}

void Array(const CVarCall& call) {
  call.SetInt("size", 0);
}

// Without a range, the raw draw. A range given by one end reads the other as 0, and a range
// written the wrong way round is turned round, so every range has at least one value and nothing
// is divided by zero; the width is taken in 64 bits, so no range overflows.
void Random(const CVarCall& call) {
  const int draw = call.Engine().NextRandom();
  if (!call.Has("min") && !call.Has("max")) {
    call.SetInt(draw);
    return;
  }
  int64_t low = call.Int("min");
  int64_t high = call.Int("max");
  if (high < low) std::swap(low, high);
  call.SetInt(static_cast<int32_t>(low + draw % (high - low + 1)));
}

void Length(const CVarCall& call) {
  call.SetInt(static_cast<int32_t>(call.Get("source").size()));
}

void Find(const CVarCall& call) {
  const size_t at = call.Get("source").find(call.Get("string"));
  call.SetInt(at == std::string::npos ? -1 : static_cast<int32_t>(at));
}

// A negative position or length is out of range like a span past the end: logged, nothing stored.
void Substr(const CVarCall& call) {
  const std::string& source = call.Get("source");
  const int64_t position = call.Int("position");
  const int64_t length = call.Int("length");
  if (position < 0 || length < 0 || position + length > static_cast<int64_t>(source.size())) {
    call.Engine().LogAt(
        1, call.Command(),
        "positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。");
    return;
  }
  call.SetString(std::string_view(source).substr(position, length));
}

void Implode(const CVarCall& call) {
  if (!call.Has("source")) return;
  const std::string& source = call.Get("source");
  const std::string delimiter = call.Has("delimiter") ? call.Get("delimiter") : ",";
  CSorbethVariables& variables = call.Engine().Variables();
  const int count = variables.GetInt(source + ".size");
  std::string joined;
  for (int i = 0; i < count; ++i) {
    if (i > 0) joined += delimiter;
    joined += variables.GetString(source + "." + std::to_string(i));
  }
  call.SetString(joined);
}

// The split of "explode". Characters are taken whole in the game's encoding, so neither the
// second byte of a Shift_JIS character (often 0x5C, the escape) nor a byte inside a UTF-8
// character is read as an escape or as the start of the delimiter. An escape byte at the very end
// is dropped; an empty delimiter splits nothing.
std::vector<std::string> Explode(std::string_view source, std::string_view delimiter,
                                 std::string_view escape, TextEncoding encoding) {
  std::vector<std::string> elements(1);
  auto characterAt = [&](size_t i) {
    const size_t length = CharacterLength(encoding, static_cast<unsigned char>(source[i]));
    return source.substr(i, std::max<size_t>(1, length));
  };
  size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (escape.find(c) != std::string_view::npos) {
      ++i;
      if (i < source.size() && source[i] != '\n') {
        const std::string_view escaped = characterAt(i);
        elements.back() += escaped;
        i += escaped.size();
      }
      continue;
    }
    if (!delimiter.empty() && source.substr(i, delimiter.size()) == delimiter) {
      elements.emplace_back();
      i += delimiter.size();
      continue;
    }
    const std::string_view character = characterAt(i);
    elements.back() += character;
    i += character.size();
  }
  return elements;
}

void ExplodeFunction(const CVarCall& call) {
  if (!call.Has("source")) return;
  const std::string delimiter = call.Has("delimiter") ? call.Get("delimiter") : ",";
  const std::string escape = call.Has("escape") ? call.Get("escape") : "\\";
  call.SetArray(Explode(call.Get("source"), delimiter, escape, call.Engine().Encoding()));
}

void AppendUtf8(std::string& out, uint32_t unit) {
  // A lone surrogate is no character; it becomes the replacement character.
  if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
  if (unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    out += static_cast<char>(0xC0 | (unit >> 6));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
}

int DecimalDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "&#" with decimal digits, or "&#x"/"&#X" with hexadecimal digits, is one UTF-16 unit (the value
// modulo 65536); the byte after the digits (the ";") is dropped when there is one. "&#" without
// digits stays as it is.
std::string CharacterReferencesToUtf8(std::string_view source) {
  std::string out;
  size_t i = 0;
  while (i < source.size()) {
    if (source[i] != '&' || i + 1 >= source.size() || source[i + 1] != '#') {
      out += source[i++];
      continue;
    }
    size_t p = i + 2;
    const bool hex = p < source.size() && (source[p] == 'x' || source[p] == 'X');
    if (hex) ++p;
    const size_t digitsStart = p;
    uint32_t value = 0;
    while (p < source.size()) {
      const int digit = hex ? HexDigit(source[p]) : DecimalDigit(source[p]);
      if (digit < 0) break;
      value = (value * (hex ? 16 : 10) + digit) & 0xFFFF;
      ++p;
    }
    if (p == digitsStart) {
      out += source[i++];
      continue;
    }
    // U+0000 would cut the text short wherever it is read as a C string; it is left out.
    if (value != 0) AppendUtf8(out, value);
    i = p < source.size() ? p + 1 : p;
  }
  return out;
}

void CharacterReferenceToUtf8(const CVarCall& call) {
  call.SetString(CharacterReferencesToUtf8(call.Get("source")));
}

void UrlEncode(const CVarCall& call) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : call.Get("source")) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  call.SetString(out);
}

// "%" takes the two bytes after it as C strtol reads them in base 16 (so "%4z" is 0x04 and
// "%zz" a zero byte); a "%" with fewer than two bytes after it is copied as it stands.
void UrlDecode(const CVarCall& call) {
  const std::string& source = call.Get("source");
  std::string out;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && source.size() - i > 2) {
      const char digits[3] = {source[i + 1], source[i + 2], '\0'};
      out += static_cast<char>(std::strtol(digits, nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  call.SetString(out);
}

}  // namespace

void AddTextFunctions(VarFunctionTable& table) {
  table["var_exist"] = VarExist;
  table["array"] = Array;
  table["random"] = Random;
  table["length"] = Length;
  table["find"] = Find;
  table["substr"] = Substr;
  table["implode"] = Implode;
  table["explode"] = ExplodeFunction;
  table["character_reference_to_utf8"] = CharacterReferenceToUtf8;
  table["url_encode"] = UrlEncode;
  table["url_decode"] = UrlDecode;
}

}  // namespace sorbeth
