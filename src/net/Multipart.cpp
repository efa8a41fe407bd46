/*
 * Serialises form parts into a stream with a boundary taken from the time, ending with the closing
 * delimiter.
 */
#include "net/Multipart.h"

namespace sorbeth {

std::string WriteMultipart(CBinaryStream& stream, const std::vector<CMimeMultiPart>& parts,
                           std::time_t now) {
  const std::string delimiter =
      "--" + std::to_string(static_cast<long long>(now ? now : std::time(nullptr)));
  auto write = [&stream](const std::string& text) { stream.Write(text.data(), text.size()); };
  for (const CMimeMultiPart& part : parts) {
    write(delimiter);
    write("\r\n");
    write(part.header);
    write("\r\n\r\n");
    write(part.binary.empty() ? part.text : part.binary);
    write("\r\n");
  }
  write(delimiter);
  write("--\r\n");
  // The "--" prefix is dropped; for now=5 the delimiter is "--5" and "5" is returned.
  return delimiter.substr(2);
}

}  // namespace sorbeth
