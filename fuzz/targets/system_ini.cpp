// system.ini: read into a configuration store as at start-up (Shift_JIS rules) and its values
// checked as before the window opens, and parsed as an INI text in the other modes too.
#include "FuzzInput.h"
#include "app/Configuration.h"
#include "app/StartChecks.h"
#include "base/DynamicVariables.h"
#include "base/Ini.h"

using namespace sorbeth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  CDynamicVariables store;
  LoadConfiguration(text, store);
  CharsetEncoding(store.GetString("ini.Charset"));
  CIni settings;
  settings.Parse(text, kShiftJis);
  CheckSettings(settings, true);
  for (TextEncoding mode : {kEucJp, kUtf8}) {
    CIni ini;
    ini.Parse(text, mode);
  }
  return 0;
}
