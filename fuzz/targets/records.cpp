// Tagged records and the save files built on them. The input is read as a record by every class
// that saves itself, and as a whole save file (persistent game file, system file or any other
// kind) by the engine's save-file reader.
#include "FuzzInput.h"
#include "RecordRoundTrip.h"
#include "base/RecordStream.h"
#include "engine/Caret.h"
#include "engine/KeyConfig.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "file/PackEntry.h"
#include "script/ScriptBlock.h"
#include "script/SorbethVariables.h"

using namespace sorbeth;
using fuzz::RoundTrip;

namespace {

// Containers of the save files, read field by field under the keys they use.
void ReadContainers(std::string_view input) {
  CRecordStream in;
  in.Load(input.data(), input.size());
  CSorbeth::ReadMarks marks;
  std::map<std::string, std::string> texts;
  std::vector<CScriptBlock> commands;
  std::deque<std::string> queue;
  for (int key : {0, 1, 2, 3}) {
    in.Read(key, marks);
    in.Read(key, texts);
    in.Read(key, commands);
    in.Read(key, queue);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  RoundTrip<CPackFileHeader>(input);
  RoundTrip<CScriptBlock>(input);
  RoundTrip<CCaret>(input);
  RoundTrip<CSorbethVariables>(input);
  RoundTrip<CSorbethKeyConfig>(input, nullptr);
  ReadContainers(input);
  CSorbeth engine;
  engine.SaveData().LoadBytes(input);
  return 0;
}
