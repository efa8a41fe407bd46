// The text effect sets the scenario fills with `scetween`: for every message layer an "in", "out",
// "show" and "hide" list of effect records, and the four lists of the backlog's page turns. The
// message text renderer plays them; the save data stores them.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "anim/TextTweenInfo.h"

namespace sorbeth {

class CTextEffectSets {
 public:
  using List = std::vector<CTextTweenInfo>;
  using LayerMap = std::map<std::string, List>;

  // The per-layer map of one of the message-layer types (in, out, show, hide).
  LayerMap& LayerSets(int type) { return layerSets_[LayerSlot(type)]; }
  const LayerMap& LayerSets(int type) const { return layerSets_[LayerSlot(type)]; }
  // The backlog list of one of the four backlog types.
  List& BacklogList(int type) { return backlog_[BacklogSlot(type)]; }
  const List& BacklogList(int type) const { return backlog_[BacklogSlot(type)]; }
  // The four backlog lists, down-in, down-out, up-in, up-out (the backlog plays and saves them).
  std::array<List, 4>& BacklogLists() { return backlog_; }

  // The list `type` (0..7) belongs to: the message layer's own list for the first four types,
  // the backlog's list for the others. Null for an unknown type.
  List* Find(const std::string& layer, int type);
  // The records the message layer plays for `type`; the empty set when there are none.
  const List& Get(const std::string& layer, int type) const;
  // The engine-wide set that stays empty (played while skipping).
  static const List& Empty();

 private:
  static int LayerSlot(int type) { return type >= 0 && type < 4 ? type : 0; }
  static int BacklogSlot(int type) { return type >= 4 && type < 8 ? type - 4 : 0; }

  std::array<LayerMap, 4> layerSets_;
  std::array<List, 4> backlog_;
};

}  // namespace sorbeth
