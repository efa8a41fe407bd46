// A layer that a message layer shows in some state: the indicator of auto mode, the window
// picture of the backlog. Kept per message layer; game saves store it as a record.
#pragma once

#include <string>

#include "base/RecordStream.h"
#include "base/Serializable.h"

namespace sorbeth {

class CIconInfo : public ISerializable {
 public:
  static constexpr int kKeyEnabled = 1;
  static constexpr int kKeyLayer = 2;

  CIconInfo() = default;
  CIconInfo(bool enabled, std::string layer) : enabled(enabled), layer(std::move(layer)) {}

  void Serialize(CRecordStream& out) const override {
    out.Write(kKeyEnabled, enabled);
    out.Write(kKeyLayer, layer);
  }
  void Deserialize(CRecordStream& in) override {
    in.Read(kKeyEnabled, enabled);
    in.Read(kKeyLayer, layer);
  }

  bool operator==(const CIconInfo& other) const {
    return enabled == other.enabled && layer == other.layer;
  }

  bool enabled = false;
  std::string layer;  // a layer of the layer tree
};

}  // namespace sorbeth
