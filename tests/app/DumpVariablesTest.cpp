/*
 * Checks that VariablesToJson writes every variable of a CVariables store as valid UTF-8 JSON that
 * turns back into exactly the bytes it held. The helpers read the output independently: ReadBack
 * walks the text pair by pair, and ReadGameString decodes one string, converting plain text back
 * through the game's encoding and each escape from U+DC80 to U+DCFF into the single byte it stands
 * for. The test compares the map read back with the stored bytes and, for most cases, the exact
 * form written.
 */
#include "app/DumpVariables.h"

#include <gtest/gtest.h>

#include <map>

#include "script/Variables.h"

namespace sorbeth {
namespace {

// Reads one JSON string at `i` back into game bytes: text through the game's encoding, and the
// escapes U+DC80 to U+DCFF as the single bytes they stand for. Fails the test on anything that is
// not a well-formed JSON string of valid UTF-8.
std::string ReadGameString(const std::string& json, size_t& i, TextEncoding encoding) {
  // bytes collects the result; text holds the current run of UTF-8 characters not yet converted to
  // the game encoding.
  std::string bytes, text;
  // Runs before each raw byte is appended and at the end, so converted text and raw bytes keep
  // their order in the file. A UTF-8 game keeps the text as is once the strict conversion accepts
  // it.
  auto flush = [&] {
    std::string game;
    EXPECT_FALSE(ConvertTextStrict(text, "UTF-8", IconvName(encoding), game)) << text;
    bytes += encoding == kUtf8 ? text : game;
    text.clear();
  };
  EXPECT_EQ(json.at(i), '"');
  ++i;
  while (json.at(i) != '"') {
    const unsigned char c = json[i++];
    EXPECT_GE(c, 0x20) << "a raw control character";
    if (c != '\\') {
      text += static_cast<char>(c);
      continue;
    }
    const char e = json.at(i++);
    if (e != 'u') {
      const std::map<char, char> simple = {{'"', '"'}, {'\\', '\\'}, {'/', '/'}, {'n', '\n'},
                                           {'r', '\r'}, {'t', '\t'}, {'b', '\b'}, {'f', '\f'}};
      EXPECT_TRUE(simple.count(e)) << e;
      text += simple.count(e) ? simple.at(e) : '?';
      continue;
    }
    const unsigned code = std::stoul(json.substr(i, 4), nullptr, 16);
    i += 4;
    if (code >= 0xDC80 && code <= 0xDCFF) {
      flush();
      bytes += static_cast<char>(code - 0xDC00);
    } else {
      EXPECT_LT(code, 0x80u) << "only control characters are escaped";
      text += static_cast<char>(code);
    }
  }
  // Steps past the closing quote so the caller's next search starts after this string.
  ++i;
  flush();
  return bytes;
}

// The whole file read back as game bytes, name to value.
std::map<std::string, std::string> ReadBack(const std::string& json, TextEncoding encoding) {
  std::string checked;
  // A strict UTF-8 to UTF-8 conversion checks the whole text before any string is read.
  EXPECT_FALSE(ConvertTextStrict(json, "UTF-8", "UTF-8", checked)) << "not valid UTF-8";
  std::map<std::string, std::string> vars;
  // Strings alternate name and value, and each search for a quote skips the punctuation between
  // them.
  size_t i = json.find('"');
  while (i != std::string::npos) {
    std::string name = ReadGameString(json, i, encoding);
    i = json.find('"', i);
    std::string value = ReadGameString(json, i, encoding);
    vars[name] = value;
    i = json.find('"', i);
  }
  return vars;
}

struct CDumpCase {
  const char* title;
  TextEncoding encoding;
  std::string name;
  std::string value;
  // Null where the exact form in the file is not pinned, as for the EUC bytes in a Shift_JIS game.
  const char* written;  // how the value appears in the file
};

TEST(DumpVariables, EveryValueIsValidUtf8AndReadsBackToItsBytes) {
  // Bytes the game encoding cannot decode become escapes, in names as well as values: in the
  // cut-off case the complete pair stays text and only the last byte is escaped.
  const CDumpCase cases[] = {
      {"Shift_JIS text", kShiftJis, "f.msg", "\x82\xA0\x82\xA2", "\"あい\""},
      {"EUC-JP text", kEucJp, "f.msg", "\xA4\xA2", "\"あ\""},
      {"UTF-8 text", kUtf8, "f.msg", "あ\"\\\n", "\"あ\\\"\\\\\\n\""},
      {"Shift_JIS bytes in a UTF-8 game", kUtf8, "f.sjis", "a\x82\xA0z", "\"a\\udc82\\udca0z\""},
      {"EUC bytes in a Shift_JIS game", kShiftJis, "f.euc", "\xA4\xA2\xFF", nullptr},
      {"a lead byte cut off at the end", kShiftJis, "f.cut", "\x82\xA0\x82", "\"あ\\udc82\""},
      {"a cut UTF-8 character", kUtf8, "f.cut", "\xE3\x81", "\"\\udce3\\udc81\""},
      {"a name that is not text", kUtf8, "f.\xFF", "1", "\"1\""},
      {"control characters", kUtf8, "f.ctl", "\x1B[2J\x7F", "\"\\u001b[2J\\u007f\""},
  };
  for (const CDumpCase& c : cases) {
    SCOPED_TRACE(c.title);
    CVariables vars;
    vars.SetString(c.name, c.value);
    // A second variable shows that pairs are read back separately.
    vars.SetString("f.other", "x");
    const std::string json = VariablesToJson(vars, c.encoding);
    const auto back = ReadBack(json, c.encoding);
    EXPECT_EQ(back, (std::map<std::string, std::string>{{c.name, c.value}, {"f.other", "x"}}))
        << json;
    if (c.written) {
      // The ": " prefix ties the match to a value rather than a name.
      EXPECT_NE(json.find(std::string(": ") + c.written), std::string::npos) << json;
    }
  }
}

}  // namespace
}  // namespace sorbeth
