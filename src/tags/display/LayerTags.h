// Registration of the layer tags (`lyc`, `lyprop`, `lydel`, `animedel`, `lydrag`, `lyedit`,
// `anime`, `flip`), the layer pointer-event tags (`setonclick` ... `delondragout`) and the
// screenshot tags (`takess`, `savess`).
#pragma once

#include <string>

namespace sorbeth {

class CSorbeth;
class CScreenContext;
class CScriptBlock;

// The level-2 line of a layer tag whose `id` names no layer (format: tag name, id).
inline constexpr const char* kNoLayerMessage = "[%s id=\"%s\"] 指定されたレイヤーが見つかりません。";

void RegisterLayerTags(CSorbeth& engine, CScreenContext& screen);
void RegisterLayerEventTags(CSorbeth& engine, CScreenContext& screen);
void RegisterScreenshotTags(CSorbeth& engine, CScreenContext& screen);

// The per-layer tag records of the save data.
// `lyc` and `anime` "init": the list of `id` becomes this one tag (lists below `id` are gone).
void ReplaceLayerRecord(CSorbeth& engine, const std::string& id, const CScriptBlock& command);
// `lyprop`: merged into the list's `lyprop` record when there is one, otherwise appended.
void MergeLayerRecord(CSorbeth& engine, const std::string& id, const CScriptBlock& command);
// `lyedit`, `anime` with other modes, the pointer-event tags: appended.
void AppendLayerRecord(CSorbeth& engine, const std::string& id, const CScriptBlock& command);
// `lydel`: the lists of `id` and of every path below it are removed.
void RemoveLayerRecords(CSorbeth& engine, const std::string& id);

// Delivers a layer pointer event to the scenario (see LayerEventTags.cpp).
void DispatchLayerEvent(CSorbeth& engine, int event, bool penetration, const CScriptBlock& command);

}  // namespace sorbeth
