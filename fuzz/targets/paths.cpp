// Names and addresses from scenarios: file names split at their separator and URLs, in the
// encoding the first byte picks (0 Shift_JIS, 1 EUC-JP, 2 UTF-8).
#include "FuzzInput.h"
#include "file/FileName.h"

using namespace sorbeth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int encoding = data[0] % 3;
  const std::string text(fuzz::AsText(data + 1, size - 1));
  for (char separator : {'\\', '/'}) {
    const CFileName name(text, separator, encoding);
    const std::string directory = name.GetDirectory();
    const std::string file = name.GetFileName();
    fuzz::Require(directory.size() + file.size() <= text.size(), "the parts come from the path");
    name.GetPathWithoutExtension();
    name.GetExtension();
  }
  const CUrl url(text, encoding);
  url.GetPort();
  url.GetQuery(true);
  url.GetRequestTarget();
  return 0;
}
