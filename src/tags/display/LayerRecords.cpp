// The per-layer tag records: the tags that built each layer, replayed after loading a save.
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "tags/display/LayerTags.h"

namespace sorbeth {

// Removing first also drops the lists of every path below `id`, so only this one tag is left,
// under `id` alone.
void ReplaceLayerRecord(CSorbeth& engine, const std::string& id, const CScriptBlock& command) {
  RemoveLayerRecords(engine, id);
  engine.SaveData().LayerRecords()[id] = {command};
}

void MergeLayerRecord(CSorbeth& engine, const std::string& id, const CScriptBlock& command) {
  // operator[] makes an empty list for an unknown `id`. Only the first record with the same tag
  // name takes the merge, where new attribute values overwrite old ones of that name.
  std::vector<CScriptBlock>& list = engine.SaveData().LayerRecords()[id];
  for (CScriptBlock& record : list) {
    if (record.name != command.name) continue;
    for (const auto& [name, value] : command.attributes) record.attributes[name] = value;
    return;
  }
  list.push_back(command);
}

void AppendLayerRecord(CSorbeth& engine, const std::string& id, const CScriptBlock& command) {
  engine.SaveData().LayerRecords()[id].push_back(command);
}

void RemoveLayerRecords(CSorbeth& engine, const std::string& id) {
  CSaveData::Records& records = engine.SaveData().LayerRecords();
  // The trailing "." stops ids that merely share a start from matching: removing "a" drops "a" and
  // "a.b" but keeps "ab".
  const std::string prefix = id + ".";
  for (auto it = records.begin(); it != records.end();) {
    const std::string& key = it->first;
    if (key == id || key.compare(0, prefix.size(), prefix) == 0) {
      // erase returns the next entry, so the iterator only advances in the else branch.
      it = records.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sorbeth
