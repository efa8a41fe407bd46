// The text encodings a game may be written in, as scenarios and save files number them.
#pragma once

#include <string_view>

namespace sorbeth {

enum TextEncoding : int {
  kShiftJis = 0,
  kEucJp = 1,
  kUtf8 = 2,
};

// The encoding of scenario text named by `ini.Charset`: UTF-8 when the value, with its ASCII
// letters lower-cased, is "utf-8"; Shift_JIS for anything else.
TextEncoding CharsetEncoding(std::string_view charset);

// True when `text` is entirely 7-bit ASCII (then every supported encoding reads it alike).
bool IsAscii(std::string_view text);

}  // namespace sorbeth
