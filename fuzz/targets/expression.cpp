// Expressions and attribute values: one per line, evaluated in order against one variable store,
// so later lines see the variables earlier lines made. The first byte picks the encoding (even:
// Shift_JIS, odd: UTF-8).
#include "FuzzInput.h"
#include "script/SorbethVariables.h"

using namespace sorbeth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CSorbethVariables variables;
  variables.SetEncoding(data[0] % 2 == 0 ? kShiftJis : kUtf8);
  for (std::string_view line : fuzz::SplitInput(fuzz::AsText(data + 1, size - 1), "\n", 64)) {
    variables.EvaluateAttribute(line);
    variables.Evaluate(line);
  }
  return 0;
}
