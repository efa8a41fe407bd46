/*
 * Resolves a type and a layer to an effect list: types 0..3 use a per-layer map, and types 4..7
 * use one shared backlog list.
 */
#include "anim/TextEffectSets.h"

namespace sorbeth {

CTextEffectSets::List* CTextEffectSets::Find(const std::string& layer, int type) {
  if (type < 0 || type >= kTextTweenTypeCount) return nullptr;
  // Indexing the map adds an empty list for a layer it has not seen yet; Get adds nothing.
  if (type < kTextTweenBacklogDownIn) return &layerSets_[type][layer];
  // Type 5 (backlog_down_out) gives backlog_[1].
  return &backlog_[type - kTextTweenBacklogDownIn];
}

const CTextEffectSets::List& CTextEffectSets::Get(const std::string& layer, int type) const {
  if (type < 0 || type >= kTextTweenTypeCount) return Empty();
  if (type >= kTextTweenBacklogDownIn) return backlog_[type - kTextTweenBacklogDownIn];
  auto it = layerSets_[type].find(layer);
  return it == layerSets_[type].end() ? Empty() : it->second;
}

const CTextEffectSets::List& CTextEffectSets::Empty() {
  static const List empty;
  return empty;
}

}  // namespace sorbeth
