// The scripted input of the headless runtime (-input FILE).
#include "FuzzInput.h"
#include "platform/headless/InputScript.h"

using namespace sorbeth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ScriptedEvent> events;
  std::string error;
  // ParseInputScript returns true when it refuses the script, filling error instead of events.
  const bool failed = ParseInputScript(fuzz::AsText(data, size), events, error);
  fuzz::Require(!failed || (events.empty() && !error.empty()), "a refused script yields no events");
  // Starting at 1 compares each event with the one before it; zero or one event passes unchecked.
  for (size_t i = 1; i < events.size(); ++i) {
    fuzz::Require(events[i - 1].frame <= events[i].frame, "events come in frame order");
  }
  return 0;
}
