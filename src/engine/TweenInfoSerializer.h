// The serializer extension of text effect records: the effect sets of the message layers go into
// game saves through it (a nested record of the record's nine fields).
#pragma once

#include "base/SerializerExtension.h"
#include "engine/SaveData.h"

namespace sorbeth {

class CSaveData::CTweenInfoSerializer : public ISerializerExtension {
 public:
  // Keys, in the order they are written, of the record's fields in their declared order.
  enum Key : int {
    kParam = 5,
    kEntire = 8,
    kDiff = 4,
    kMsec = 3,
    kDelay = 7,
    kEase = 6,
    kRandomDelay = 9,
    kType = 2,
    kAppearing = 1,
  };

  bool Handles(const std::any& value) const override;
  void Serialize(const std::any& value, CRecordStream& out) const override;
  void Deserialize(std::any& value, CRecordStream& in) const override;
};

}  // namespace sorbeth
