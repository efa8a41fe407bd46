// The backlog as a game save holds it: the backlog's own record (its pages, their styles and the
// page-turn effect lists), read back and written again, and the backlog's keys of the game-state
// record as the backlog module loads them (the window picture per message layer among them).
#include "text/BackLog.h"
#include "FuzzInput.h"
#include "RecordRoundTrip.h"
#include "anim/TextTweenRecord.h"
#include "base/RecordStream.h"
#include "engine/IconInfo.h"
#include "engine/Sorbeth.h"
#include "tags/backlog/BacklogModule.h"

using namespace sorbeth;
using fuzz::RoundTrip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  RoundTrip<CTextTweenRecord>(input);
  RoundTrip<CIconInfo>(input);

  CBackLog backlog;
  CRecordStream in;
  in.Load(input.data(), input.size());
  backlog.Deserialize(in);
  fuzz::Require(backlog.GetPageCount() <= CBackLog::kMaxPages, "at most 101 pages are kept");
  RoundTrip<CBackLog>(input);

  // The same bytes as a game-state record.
  CSorbeth engine;
  engine.AddModule(std::make_unique<CBacklogModule>());
  CRecordStream state;
  state.Load(input.data(), input.size());
  engine.Find<CBacklogModule>()->Load(state);
  fuzz::Require(engine.Find<CBacklogModule>()->Backlog().GetPageCount() <= CBackLog::kMaxPages,
                "a loaded backlog keeps at most 101 pages");
  return 0;
}
