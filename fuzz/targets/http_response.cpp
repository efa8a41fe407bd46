// HTTP responses: the bytes a server sends, fed to the response parser in pieces (1 to 64 bytes,
// by the input's length) as a socket delivers them, then the close of the connection.
#include "FuzzInput.h"
#include "net/HttpResponseParser.h"

using namespace sorbeth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t piece = size % 64 + 1;
  std::string_view input = fuzz::AsText(data, size);
  CHttpLimits limits;
  limits.maxHeaderBytes = 4096;
  limits.maxBodyBytes = 65536;
  CHttpResponseParser parser(limits);
  uint64_t received = 0;
  parser.SetBodySink([&](std::string_view bytes) {
    received += bytes.size();
    return false;
  });
  int idle = 0;  // feeds in a row that used nothing
  while (!input.empty() && !parser.Failed() && !parser.IsComplete() && idle < 2) {
    const std::string_view bytes = input.substr(0, piece);
    const size_t used = parser.Feed(bytes);
    fuzz::Require(used <= bytes.size(), "the parser uses no more than it was given");
    idle = used == 0 ? idle + 1 : 0;
    input.remove_prefix(used);
  }
  if (!parser.Failed() && !parser.IsComplete()) parser.FinishInput();
  fuzz::Require(received <= limits.maxBodyBytes, "the body stays within its limit");
  fuzz::Require(received == parser.BodySize() || parser.Failed(), "the sink saw the whole body");
  return 0;
}
