// "multipart/form-data" bodies: the form fields and files of a POST request.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "base/BinaryStream.h"

namespace sorbeth {

// One part: its header lines (without the blank line after them) and its value, which is the
// binary bytes when there are any, else the text.
struct CMimeMultiPart {
  std::string header;
  std::string text;
  std::string binary;
};

// Writes `parts` as a multipart body into `stream` and returns its boundary. The boundary is the
// calendar time in seconds as a decimal number (`now`, the current time when 0), so two bodies
// written in the same second share it.
std::string WriteMultipart(CBinaryStream& stream, const std::vector<CMimeMultiPart>& parts,
                           std::time_t now = 0);

}  // namespace sorbeth
