/*
 * Splits a comma-separated attribute value, keeping spaces and empty items: "a,,b," gives "a", "",
 * "b" and "".
 */
#include "script/TagAttributes.h"

namespace sorbeth {

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

}  // namespace sorbeth
